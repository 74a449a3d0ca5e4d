#pragma once
// SDL read streams over PhysicsFS files, for the image and sound loaders.
struct SDL_RWops;
SDL_RWops *PHYSFSRWOPS_openRead(const char *archive_name);

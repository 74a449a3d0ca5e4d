// The kestran executable: everything lives in the library.
#include "shell/main.h"

int main(int argc, char **argv) { return SDL_main(argc, argv); }

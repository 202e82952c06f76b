// The game binary: what a player runs, and what a script-driven test drives.
// The development scenes live in veldar-dev (src/dev/main.cpp).

#include "app/GameMain.h"

int main(int argc, char** argv) { return veldar::game_main(argc, argv, {}); }

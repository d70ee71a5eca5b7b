// The program's entry: keeps the command line, loads the tune library, reads the switches and the scene
// file with its start-up settings, decides the window and the colour depth, opens the window, sets up
// the display and runs the message loop until the quit message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace App {

// Puts every hook in place over the modules of this build (engine start and tests): the program's own
// tables (window procedure, frame loop, start-up, shut-down), then, through each layer's Connect, the
// entries that layer provides in the import tables below it. Entries already set are kept.
void ConnectEngine();

// Runs the program with the arguments after the program name ("--game" already taken out); the
// process's exit code.
int32_t WinMain(std::string_view program, const std::vector<std::string>& args);

}  // namespace App

#pragma once
// The program's start-up: assembles the shell and hands it the application context.
namespace caseloom {

// Builds the shell with its six plug-ins and the command handler, builds the application context
// on its own thread and runs the shell's event loop, which ends the process itself. Every
// start-up failure ends the process with code 101.
void run();

}  // namespace caseloom

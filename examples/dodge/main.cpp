// Dodge: a second small game on the Kestrune framework. Keep the square clear of
// the falling blocks.
#include "DodgeSetup.h"
#include "framework/core/AppCallbacks.h"

int main(int argc, char** argv) { return Kestrune::Core::RunApp(argc, argv, Dodge::Setup()); }

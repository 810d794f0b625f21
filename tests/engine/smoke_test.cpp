/*
 * Builds a host with default settings and runs one frame.
 */
#include "engine/loop/Host.h"
#include <gtest/gtest.h>
TEST(Smoke, Builds) { Kestrune::Engine::Host h; h.RunFrame(); SUCCEED(); }

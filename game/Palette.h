/*
 * Names the colours shared by the game's screens as compile-time constants, so that a shade is
 * changed in one place. Hex takes red, green and blue as two digits each; the colours written as
 * four floats carry their own alpha. Code that fades a colour copies it and changes the copy's
 * alpha.
 */
#pragma once
#include "engine/core/Math.h"

namespace Kestrune::Game::Palette {
using Engine::Color;
// Also the colour of the screen fade's veil, so a full fade matches the loading scene's empty
// background.
constexpr Color Background = Color::Hex(0x121A2E);
constexpr Color FieldPanel = Color::Hex(0x1A2440);
constexpr Color Wall = Color::Hex(0x34426A);
constexpr Color Guide = Color::Hex(0x5B6FA8);
constexpr Color Pin = Color::Hex(0xDCE4F5);
constexpr Color MovingPin = Color::Hex(0xFF9F43);
constexpr Color Wheel = Color::Hex(0x3DD6D0);
constexpr Color Ball = Color::Hex(0xFFF1A8);
constexpr Color Cup = Color::Hex(0x2ECC71);
constexpr Color Exit = Color::Hex(0xFF4D5E);
constexpr Color Floor = Color::Hex(0x4A5A88);
constexpr Color Buff = Color::Hex(0xFFD23F);
constexpr Color Text = Color::Hex(0xF4F6FF);
constexpr Color TextDim = Color::Hex(0x9AA6C8);
constexpr Color Accent = Color::Hex(0xFF6B9A);
constexpr Color Panel = Color(0.06f, 0.08f, 0.16f, 0.92f);
constexpr Color Dim = Color(0.f, 0.f, 0.f, 0.55f);
constexpr Color Button = Color::Hex(0x4C7DFF);
constexpr Color ButtonGreen = Color::Hex(0x27C07A);
constexpr Color ButtonGrey = Color::Hex(0x59607A);
constexpr Color ButtonOff = Color::Hex(0x3A4260);
constexpr Color Focus = Color::Hex(0xFFE27A);
constexpr Color Card = Color::Hex(0x1D2847);
constexpr Color CardEdge = Color::Hex(0x2E3C66);
constexpr Color Shadow = Color(0.02f, 0.03f, 0.08f, 0.85f);
constexpr Color Good = Color::Hex(0x5BE39B);
constexpr Color Warn = Color::Hex(0xFFB14D);
} // namespace Kestrune::Game::Palette

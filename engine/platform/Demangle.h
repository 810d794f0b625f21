#pragma once
#include <string>
#include <typeinfo>

namespace Kestrune::Engine {

/// The readable form of a name as the compiler mangled it (a symbol or a type);
/// the text itself when it is not one.
std::string Demangle(const char* mangled);

/// The readable name of a type, with its namespaces ("Kestrune::Game::BallBasic").
std::string TypeName(const std::type_info& type);

} // namespace Kestrune::Engine

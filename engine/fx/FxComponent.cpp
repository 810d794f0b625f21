/*
 * Joins the effects system's list on activation and leaves it on deactivation, destruction and
 * deletion; repeated Untrack calls change nothing.
 */
#include "engine/fx/FxComponent.h"

#include "engine/fx/FxSystem.h"

namespace Kestrune::Engine {

FxComponent::~FxComponent() { FxSystem::Untrack(this); }

void FxComponent::OnActivated() { FxSystem::Track(this); }
void FxComponent::OnDeactivated() { FxSystem::Untrack(this); }
void FxComponent::OnDestroyed() { FxSystem::Untrack(this); }

} // namespace Kestrune::Engine

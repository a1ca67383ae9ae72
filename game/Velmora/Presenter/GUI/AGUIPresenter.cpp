/*
 * Registers the shared screen base with Engine::Component as its parent type.
 */
#include "Velmora/Presenter/GUI/AGUIPresenter.h"

#include "engine/core/TypeInfo.h"

namespace Velmora::Presenter::GUI {

namespace {
Engine::TypeRegistration<AGUIPresenter, Engine::Component> registration;
}

} // namespace Velmora::Presenter::GUI

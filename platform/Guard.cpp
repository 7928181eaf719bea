/*
 * Runs an action and shows what it throws as a message, so that the caller continues after it.
 */
#include "platform/Guard.h"

#include "platform/Forms.h"
#include <stdexcept>

void RunGuarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        TApplication::ShowException(e);
    } catch (...) {
        TApplication::ShowException(std::runtime_error("Ein unbekannter Fehler ist aufgetreten."));
    }
}

/*
 * Runs an action and shows what it throws, with a fixed text for exceptions not derived from
 * std::exception.
 */
#include "platform/forms/Guard.h"

#include "platform/forms/Forms.h"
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

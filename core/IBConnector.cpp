/*
 * Defines the two connectors as static objects living until program end.
 */
#include "core/IBConnector.h"

TIBConnector MainConnector;
TIBConnector ServerConnector;

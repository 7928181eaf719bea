// Precompiled headers of the tests: those of the libraries and the test
// library, which every test includes whole.
#pragma once
#ifdef __cplusplus
#include "pch.h"
#include <QtTest/QtTest>
#endif

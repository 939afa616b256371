// The library's header set and the test framework: compiled once for the test support, reused by every test.
#pragma once

#include "pch.h"

#include <gtest/gtest.h>

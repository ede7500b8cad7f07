// Test support: a platform record installed for one scope, the record before it put back after.
#pragma once

#include "engine/platform/platform.h"

namespace kov::platform::testing {

class ScopedPlatform
{
public:
    explicit ScopedPlatform(const Platform& record) : saved_(Current()) { Install(record); }
    ~ScopedPlatform() { Install(saved_); }
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

private:
    Platform saved_;
};

} // namespace kov::platform::testing

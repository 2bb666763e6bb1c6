#pragma once

#include "link/HidBackend.h"

#include <QLatin1StringView>

// The product string of the thermometer's interface cable. Every such cable reports the same
// one, so on its own it cannot tell two cables apart.
inline constexpr char kCableProduct[] = "USB to Serial";

inline bool isCableProduct(const HidInterfaceInfo& device)
{
    return device.productString == QLatin1StringView(kCableProduct);
}

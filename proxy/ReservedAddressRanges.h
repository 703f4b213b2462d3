#pragma once
// The IPv4 blocks set aside for special use (private networks, loopback, link-local, shared
// carrier space, documentation, benchmarking, multicast, reserved), with the names the location
// file gives them in place of a country.
#include "proxy/LocationFileBuilder.h"

#include <QList>

// Ordered by address, not overlapping.
QList<LocationRange> ReservedAddressRanges();

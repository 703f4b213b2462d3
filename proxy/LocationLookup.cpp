#include "proxy/LocationLookup.h"

#include "proxy/IpLocation.h"

LocationLookup::LocationLookup(const QString& filePath) : m_filePath(filePath) {}

bool LocationLookup::Lookup(const QString& host, QString& region, QString& area) const {
    if (m_filePath.isEmpty())
        return LookupIpLocation(host, region, area);
    IpLocation location;
    if (!LookupIpLocationInFile(m_filePath, host, location))
        return false;
    region = location.region;
    area = location.area;
    return true;
}

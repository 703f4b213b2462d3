#include "proxy/ReservedAddressRanges.h"

namespace {

struct Block {
    quint32 start;
    int prefixLength;
    const char16_t* name;
};

constexpr quint32 address(quint32 a, quint32 b, quint32 c, quint32 d) {
    return a << 24 | b << 16 | c << 8 | d;
}

// Broadcast (255.255.255.255) lies inside the reserved 240.0.0.0/4 and is cut out of it below.
constexpr Block kBlocks[] = {
    {address(0, 0, 0, 0), 8, u"本网络"},
    {address(10, 0, 0, 0), 8, u"局域网"},
    {address(100, 64, 0, 0), 10, u"运营商内网"},
    {address(127, 0, 0, 0), 8, u"本机地址"},
    {address(169, 254, 0, 0), 16, u"链路本地地址"},
    {address(172, 16, 0, 0), 12, u"局域网"},
    {address(192, 0, 0, 0), 24, u"保留地址"},
    {address(192, 0, 2, 0), 24, u"文档示例地址"},
    {address(192, 168, 0, 0), 16, u"局域网"},
    {address(198, 18, 0, 0), 15, u"测试网络"},
    {address(198, 51, 100, 0), 24, u"文档示例地址"},
    {address(203, 0, 113, 0), 24, u"文档示例地址"},
    {address(224, 0, 0, 0), 4, u"组播地址"},
    {address(240, 0, 0, 0), 4, u"保留地址"},
};

LocationRange range(quint32 start, quint32 end, const char16_t* name) {
    LocationRange r;
    r.start = start;
    r.end = end;
    r.region = QString::fromUtf16(name);
    return r;
}

} // namespace

QList<LocationRange> ReservedAddressRanges() {
    QList<LocationRange> ranges;
    for (const Block& block : kBlocks) {
        const quint32 size = block.prefixLength == 0 ? 0 : quint32(1) << (32 - block.prefixLength);
        ranges.append(range(block.start, block.start + (size - 1), block.name));
    }
    ranges.last().end = address(255, 255, 255, 254);
    ranges.append(range(address(255, 255, 255, 255), address(255, 255, 255, 255), u"广播地址"));
    return ranges;
}

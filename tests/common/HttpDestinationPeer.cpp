#include "HttpDestinationPeer.h"

#include "LoopbackPorts.h"

#include <QFile>

namespace testsupport {

bool HttpDestinationPeer::Start(const QByteArray& body) {
    m_port = FreeLoopbackPort();
    const QString bodyPath = m_process.WorkFile(QStringLiteral("body"));
    QFile file(bodyPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(body) < 0) {
        return false;
    }
    file.close();
    // One asyncio loop: no thread per request, so hundreds of probes at once are served promptly.
    static const char* const kServer = R"(
import asyncio, sys
port, body_path = int(sys.argv[1]), sys.argv[2]
body = open(body_path, "rb").read()
response = (b"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: %d\r\n\r\n" % len(body)) + body
async def serve(reader, writer):
    try:
        head = b""
        while b"\r\n\r\n" not in head and len(head) < 65536:
            chunk = await reader.read(4096)
            if not chunk:
                break
            head += chunk
        if head.startswith(b"GET "):
            writer.write(response)
            await writer.drain()
    except Exception:
        pass
    finally:
        writer.close()
async def main():
    server = await asyncio.start_server(serve, "127.0.0.1", port, backlog=1024, reuse_address=True)
    await server.serve_forever()
asyncio.run(main())
)";
    return m_process.Start(
        kSystemPython,
        {QStringLiteral("-c"), QString::fromLatin1(kServer), QString::number(m_port), bodyPath}, {m_port});
}

} // namespace testsupport

#!/usr/bin/python3
"""Scripted loopback peers that misbehave on purpose, for the tests and benchmarks.

Usage: misbehaving_peers.py MODE [--interval-ms N] [--body-file PATH] [--hosts A,B,...] PORT [PORT ...]
Modes:
  page        a well-behaved destination: every GET gets 200 with the body of --body-file
  silent      accept every connection and never send anything
  endless     answer any HTTP request with 200 and a body that never ends
  endlesspage answer any HTTP request with 200 and a body that never ends, made of the line
              "<p>endless page</p>" over and over (a page whose verify string keeps coming)
  garbage     answer any HTTP request with bytes that are no HTTP at all, then hang up
  oversized   answer any HTTP request with 200, "Content-Length: 1073741824" and a body that never
              ends; once the client hangs up, print "sent N" (the body bytes written to it)
  drip        answer any HTTP request with 200, then one body byte every interval
  socks4only  a SOCKS4 proxy that refuses the SOCKS5 greeting (05 FF) and relays SOCKS4 CONNECTs
  ftpgateway  an HTTP proxy for ftp:// URLs: logs in with the URL's user and password and answers
              200 (login accepted), 401 (login refused) or 502 (no FTP server)
  echo        an HTTP server that answers every GET with the request head it received as the body
              (a proxy judge page)
All ports listen on 127.0.0.1, or on each loopback address of --hosts. "ready" is printed once every
port listens.
"""
import asyncio
import ftplib
import socket
import sys
import urllib.parse

BACKLOG = 1024
held = []  # connections of the silent mode, kept open


async def read_head(reader):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = await reader.read(4096)
        if not chunk:
            return None
        data += chunk
        if len(data) > 65536:
            return None
    return data


async def silent(reader, writer):
    held.append(writer)
    try:
        await reader.read()  # until the client gives up
    except Exception:
        pass
    finally:
        held.remove(writer)
        writer.close()


def make_page(body):
    response = (b"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: %d\r\n\r\n"
                % len(body)) + body

    async def page(reader, writer):
        try:
            head = await read_head(reader)
            if head is not None and head.startswith(b"GET "):
                writer.write(response)
                await writer.drain()
        except Exception:
            pass
        finally:
            writer.close()
    return page


async def endless(reader, writer):
    try:
        if await read_head(reader) is None:
            return
        writer.write(b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n")
        block = b"x" * 65536
        while True:
            writer.write(block)
            await writer.drain()
    except Exception:
        pass
    finally:
        writer.close()


async def endlesspage(reader, writer):
    try:
        if await read_head(reader) is None:
            return
        writer.write(b"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n")
        block = b"<p>endless page</p>\n" * 4096
        while True:
            writer.write(block)
            await writer.drain()
    except Exception:
        pass
    finally:
        writer.close()


async def oversized(reader, writer):
    sent = 0
    try:
        if await read_head(reader) is None:
            return
        writer.write(b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 1073741824\r\n\r\n")
        block = b"x" * 65536
        while sent < 1073741824:
            writer.write(block)
            await writer.drain()
            sent += len(block)
    except Exception:
        pass
    finally:
        print("sent %d" % sent, flush=True)
        writer.close()


async def garbage(reader, writer):
    try:
        if await read_head(reader) is None:
            return
        writer.write(b"\x16\x03\x01\x00\xffnot a web answer\x00\x01\x02\r\n\r\n<html>OK</html>\r\n")
        await writer.drain()
    except Exception:
        pass
    finally:
        writer.close()


def make_drip(interval):
    async def drip(reader, writer):
        try:
            if await read_head(reader) is None:
                return
            writer.write(b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n")
            await writer.drain()
            while True:
                await asyncio.sleep(interval)
                writer.write(b"y")
                await writer.drain()
        except Exception:
            pass
        finally:
            writer.close()
    return drip


async def pipe(reader, writer):
    try:
        while True:
            chunk = await reader.read(65536)
            if not chunk:
                break
            writer.write(chunk)
            await writer.drain()
    except Exception:
        pass
    finally:
        writer.close()


async def socks4only(reader, writer):
    try:
        first = await reader.readexactly(1)
        if first == b"\x05":
            count = (await reader.readexactly(1))[0]
            await reader.readexactly(count)
            writer.write(b"\x05\xff")  # no acceptable method: SOCKS5 is refused
            await writer.drain()
            writer.close()
            return
        if first != b"\x04":
            writer.close()
            return
        head = await reader.readexactly(7)  # command, port, address
        port = int.from_bytes(head[1:3], "big")
        address = socket.inet_ntoa(head[3:7])
        while (await reader.readexactly(1)) != b"\x00":  # user id
            pass
        try:
            up_reader, up_writer = await asyncio.open_connection(address, port)
        except OSError:
            writer.write(b"\x00\x5b" + b"\x00" * 6)
            await writer.drain()
            writer.close()
            return
        writer.write(b"\x00\x5a" + head[1:7])
        await writer.drain()
        await asyncio.gather(pipe(reader, up_writer), pipe(up_reader, writer))
    except Exception:
        writer.close()


def ftp_login(url):
    parts = urllib.parse.urlsplit(url)
    user = urllib.parse.unquote(parts.username or "anonymous")
    password = urllib.parse.unquote(parts.password or "")
    ftp = ftplib.FTP()
    try:
        ftp.connect(parts.hostname, parts.port or 21, timeout=5)
    except OSError:
        return 502
    try:
        ftp.login(user, password)
        return 200
    except ftplib.error_perm:
        return 401
    except Exception:
        return 502
    finally:
        try:
            ftp.close()
        except Exception:
            pass


async def ftpgateway(reader, writer):
    try:
        head = await read_head(reader)
        if head is None:
            return
        target = head.split(b"\r\n", 1)[0].split(b" ")[1].decode("latin-1")
        if not target.lower().startswith("ftp://"):
            status = 400
        else:
            status = await asyncio.get_running_loop().run_in_executor(None, ftp_login, target)
        reasons = {200: "OK", 400: "Bad Request", 401: "Unauthorized", 502: "Bad Gateway"}
        body = b"<html><body>/</body></html>"
        writer.write(b"HTTP/1.0 %d %s\r\nContent-Length: %d\r\n\r\n%s"
                     % (status, reasons[status].encode(), len(body), body))
        await writer.drain()
    except Exception:
        pass
    finally:
        writer.close()


async def echo(reader, writer):
    try:
        head = await read_head(reader)
        if head is not None and head.startswith(b"GET "):
            body = head.split(b"\r\n\r\n", 1)[0] + b"\r\n"
            writer.write(b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: %d\r\n\r\n%s"
                         % (len(body), body))
            await writer.drain()
    except Exception:
        pass
    finally:
        writer.close()


async def main():
    args = sys.argv[1:]
    mode = args.pop(0)
    interval = 1.0
    if args and args[0] == "--interval-ms":
        args.pop(0)
        interval = int(args.pop(0)) / 1000.0
    body = b""
    if args and args[0] == "--body-file":
        args.pop(0)
        with open(args.pop(0), "rb") as f:
            body = f.read()
    hosts = ["127.0.0.1"]
    if args and args[0] == "--hosts":
        args.pop(0)
        hosts = args.pop(0).split(",")
    handlers = {"silent": silent, "endless": endless, "drip": make_drip(interval),
                "socks4only": socks4only, "ftpgateway": ftpgateway, "page": make_page(body),
                "echo": echo, "endlesspage": endlesspage, "garbage": garbage,
                "oversized": oversized}
    handler = handlers[mode]
    servers = [await asyncio.start_server(handler, host, int(p), backlog=BACKLOG,
                                          reuse_address=True) for p in args for host in hosts]
    print("ready", flush=True)
    await asyncio.gather(*(s.serve_forever() for s in servers))


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        pass

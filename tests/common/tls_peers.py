#!/usr/bin/python3
"""Loopback peers that speak TLS, for the tests and benchmarks of https:// sites.

Usage: tls_peers.py MODE --cert PEM --key PEM --body-file PATH PORT [PORT ...]
Modes:
  page       an https:// destination: every GET gets 200 with the body of --body-file, over TLS
             with the certificate given; only "GET /redirect?to=URL" gets a 302 to URL (decoded)
  intercept  an HTTP proxy that answers CONNECT itself ("200 Connection established"), then plays
             the requested site: TLS with the certificate given, whatever name was asked for, and
             200 with the body of --body-file for the GET inside. With a certificate of a CA the
             client trusts it is a tunnel's far end; with any other it is an intercepting proxy.
             A plain GET of an http:// URL gets the page without TLS.
Every port listens on 127.0.0.1 (a page also on ::1 where it can). "ready" is printed once every
port listens.
"""
import asyncio
import socket
import ssl
import sys
import urllib.parse

BACKLOG = 1024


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


def page_response(body):
    return (b"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: %d\r\n\r\n"
            % len(body)) + body


def redirect_response(location):
    return (b"HTTP/1.0 302 Found\r\nLocation: %s\r\nContent-Length: 0\r\n\r\n" % location)


def make_page(body):
    response = page_response(body)

    async def page(reader, writer):
        try:
            head = await read_head(reader)
            if head is not None and head.startswith(b"GET "):
                target = head.split(b" ", 2)[1]
                if target.startswith(b"/redirect?to="):
                    writer.write(redirect_response(urllib.parse.unquote_to_bytes(target[13:])))
                else:
                    writer.write(response)
                await writer.drain()
        except Exception:
            pass
        finally:
            writer.close()

    return page


def make_intercept(body, context):
    response = page_response(body)

    async def intercept(reader, writer):
        try:
            head = await read_head(reader)
            if head is None:
                return
            if head.startswith(b"CONNECT "):
                writer.write(b"HTTP/1.1 200 Connection established\r\n\r\n")
                await writer.drain()
                await writer.start_tls(context)
                head = await read_head(reader)
            if head is not None and head.startswith(b"GET "):
                writer.write(response)
                await writer.drain()
        except Exception:
            pass
        finally:
            writer.close()

    return intercept


async def main():
    args = sys.argv[1:]
    mode = args.pop(0)
    options = {}
    while args and args[0].startswith("--"):
        name = args.pop(0)
        options[name] = args.pop(0)
    with open(options["--body-file"], "rb") as f:
        body = f.read()
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(options["--cert"], options["--key"])
    servers = []
    if mode == "page":
        handler = make_page(body)
        for port in args:
            servers.append(await asyncio.start_server(handler, "127.0.0.1", int(port), ssl=context,
                                                      backlog=BACKLOG, reuse_address=True))
            try:
                servers.append(await asyncio.start_server(handler, "::1", int(port), ssl=context,
                                                          backlog=BACKLOG, reuse_address=True,
                                                          family=socket.AF_INET6))
            except OSError:
                pass  # no IPv6 loopback here: 127.0.0.1 alone
    else:
        handler = make_intercept(body, context)
        for port in args:
            servers.append(await asyncio.start_server(handler, "127.0.0.1", int(port),
                                                      backlog=BACKLOG, reuse_address=True))
    print("ready", flush=True)
    await asyncio.gather(*(s.serve_forever() for s in servers))


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        pass

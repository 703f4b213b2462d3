#!/usr/bin/env python3
"""Which proxy settings do headless Chromium and Firefox follow under each desktop?

    python3 scripts/measure-browser-proxy.py [chromium] [firefox] [--only TEXT]

Needs Debian's chromium and firefox-esr packages (not part of the build; install them to measure).
For every XDG_CURRENT_DESKTOP value it writes the settings the program writes for that desktop
(the GNOME proxy settings through a GSettings keyfile, kioslaverc on KDE), starts a loopback proxy
that answers every request itself, lets the browser fetch an address that does not resolve, and
reports whether the request came through the proxy. A row ending in "-socks" writes only the SOCKS
proxy and is answered by a loopback SOCKS 4/5 server; "dconf" writes the GNOME settings through real
dconf on a private session bus. DESKTOP_SESSION is set in the rows that carry it as a display manager
sets it (the session file's name: mate, xfce, LXDE, lxqt, plasma, gnome). The *_proxy environment
variables are measured as a control. Everything lives in a temporary HOME; nothing of the user's is
touched. --only runs the rows whose printed line contains TEXT.
"""
import http.server, os, shutil, socketserver, subprocess, sys, tempfile, threading

MARK = "ANSWERED-BY-THE-LOOPBACK-PROXY"
TARGET = "http://tarnwick-proxy-check.invalid/"

SEEN = []

class Proxy(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if "tarnwick-proxy-check.invalid" in self.path:
            SEEN.append(self.path)
        body = ("<html><body>%s</body></html>" % MARK).encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass

class Socks(socketserver.BaseRequestHandler):
    """SOCKS 4, 4a and 5 without authentication; every connection counts as use of the proxy, and
    whatever is asked for is answered with the mark."""
    def handle(self):
        s = self.request
        s.settimeout(20)
        version = s.recv(1)
        if not version:
            return
        SEEN.append("socks%d" % version[0])
        if version[0] == 5:
            methods = s.recv(1)[0]
            s.recv(methods)
            s.sendall(b"\x05\x00")
            head = s.recv(4)
            kind = head[3]
            if kind == 1:
                s.recv(4)
            elif kind == 3:
                s.recv(s.recv(1)[0])
            elif kind == 4:
                s.recv(16)
            s.recv(2)
            s.sendall(b"\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x00")
        elif version[0] == 4:
            data = b""
            while data.count(b"\x00") < (2 if data[6:7] == b"\x00" and data[7:8] != b"\x00" else 1) or len(data) < 8:
                piece = s.recv(256)
                if not piece:
                    return
                data += piece
            s.sendall(b"\x00\x5a" + b"\x00" * 6)
        else:
            return
        s.recv(65536)
        body = ("<html><body>%s</body></html>" % MARK).encode()
        s.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: %d\r\n"
                  b"Connection: close\r\n\r\n" % len(body) + body)

def start_server(handler):
    server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server

def write_gsettings(config, port, schemes=("http", "https", "ftp")):
    folder = os.path.join(config, "glib-2.0", "settings")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "keyfile"), "w") as f:
        f.write("[system/proxy]\nmode='manual'\n\n")
        for scheme in schemes:
            f.write("[system/proxy/%s]\nhost='127.0.0.1'\nport=%d\n\n" % (scheme, port))

def write_kioslaverc(config, port, socks=False):
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "kioslaverc"), "w") as f:
        f.write("[Proxy Settings]\nProxyType=1\n")
        if socks:
            f.write("socksProxy=socks://127.0.0.1 %d\n" % port)
            return
        for key in ("httpProxy", "httpsProxy", "ftpProxy"):
            f.write("%s=http://127.0.0.1 %d\n" % (key, port))

# Real dconf: the browser runs on a private session bus after gsettings wrote the values there.
def on_dconf_bus(command, port):
    sets = ["gsettings set org.gnome.system.proxy mode manual"]
    for scheme in ("http", "https", "ftp"):
        sets.append("gsettings set org.gnome.system.proxy.%s host 127.0.0.1" % scheme)
        sets.append("gsettings set org.gnome.system.proxy.%s port %d" % (scheme, port))
    script = " && ".join(sets) + ' && exec "$@"'
    return ["dbus-run-session", "--", "sh", "-c", script, "sh"] + command

def through_proxy(env, browser, dconf_port=None):
    home = env["HOME"]
    del SEEN[:]
    wrap = (lambda command: on_dconf_bus(command, dconf_port)) if dconf_port else (lambda command: command)
    if browser == "chromium":
        out = subprocess.run(
            wrap(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                  "--user-data-dir=" + os.path.join(home, "chromium-profile"), "--dump-dom", TARGET]),
            env=env, capture_output=True, text=True, timeout=60)
        return MARK in out.stdout and len(SEEN) > 0
    profile = os.path.join(home, "firefox-profile")
    os.makedirs(profile, exist_ok=True)
    with open(os.path.join(profile, "user.js"), "w") as f:
        f.write('user_pref("network.proxy.type", 5);\n')  # the default: use the system's settings
        f.write('user_pref("browser.shell.checkDefaultBrowser", false);\n')
    try:
        subprocess.run(wrap(["firefox-esr", "--headless", "--no-remote", "--profile", profile,
                             "--screenshot", os.path.join(home, "shot.png"), TARGET]),
                       env=env, capture_output=True, text=True, timeout=90)
    except subprocess.TimeoutExpired:
        pass
    return len(SEEN) > 0

def measure(desktop, written, ports, extra_env=None, xdg_config_home=None, browser="chromium"):
    port = ports["socks"] if written.endswith("-socks") else ports["http"]
    with tempfile.TemporaryDirectory() as home:
        env = {k: v for k, v in os.environ.items()
               if not k.lower().endswith("_proxy") and k not in ("XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                                                                  "KDE_SESSION_VERSION", "KDE_FULL_SESSION",
                                                                  "XDG_CONFIG_HOME", "GSETTINGS_BACKEND")}
        env["HOME"] = home
        if desktop:
            env["XDG_CURRENT_DESKTOP"] = desktop
        config = os.path.join(home, ".config")
        if xdg_config_home:
            env["XDG_CONFIG_HOME"] = os.path.join(home, xdg_config_home)
        env["GSETTINGS_BACKEND"] = "dconf" if written == "dconf" else "keyfile"
        target_config = env.get("XDG_CONFIG_HOME", config)
        if written == "gsettings":
            write_gsettings(target_config, port)
        if written == "gsettings-socks":
            write_gsettings(target_config, port, schemes=("socks",))
        if written == "kioslaverc":
            write_kioslaverc(target_config, port)
        if written == "kioslaverc-socks":
            write_kioslaverc(target_config, port, socks=True)
        if written == "kioslaverc-home":
            write_kioslaverc(config, port)
        env.update({k: v % ports["http"] if "%d" in v else v for k, v in (extra_env or {}).items()})
        return through_proxy(env, browser, dconf_port=port if written == "dconf" else None)

def main():
    http_proxy = start_server(Proxy)
    socks_proxy = start_server(Socks)
    ports = {"http": http_proxy.server_address[1], "socks": socks_proxy.server_address[1]}
    env_proxy = {"http_proxy": "http://127.0.0.1:%d"}
    rows = [
        ("GNOME", "gsettings", {}),
        ("GNOME", "gsettings", {"DESKTOP_SESSION": "gnome"}),
        ("GNOME", "dconf", {"DESKTOP_SESSION": "gnome"}),
        ("GNOME", "gsettings-socks", {}),
        ("ubuntu:GNOME", "gsettings", {}),
        ("X-Cinnamon", "gsettings", {}),
        ("Unity", "gsettings", {}),
        ("Pantheon", "gsettings", {}),
        ("Budgie:GNOME", "gsettings", {}),
        ("Deepin", "gsettings", {}),
        ("UKUI", "gsettings", {}),
        ("COSMIC", "gsettings", {}),
        ("MATE:GNOME", "gsettings", {}),
        ("MATE", "gsettings", {}),
        ("MATE", "gsettings", {"DESKTOP_SESSION": "mate"}),
        ("MATE", "dconf", {"DESKTOP_SESSION": "mate"}),
        ("MATE", "gsettings-socks", {"DESKTOP_SESSION": "mate"}),
        ("XFCE", "gsettings", {}),
        ("XFCE", "gsettings", {"DESKTOP_SESSION": "xfce"}),
        ("LXDE", "gsettings", {}),
        ("LXDE", "gsettings", {"DESKTOP_SESSION": "LXDE"}),
        ("Cinnamon", "gsettings", {}),
        ("Budgie", "gsettings", {}),
        ("LXQt", "gsettings", {}),
        ("LXQt", "gsettings", {"DESKTOP_SESSION": "lxqt"}),
        ("sway", "gsettings", {}),
        ("", "gsettings", {}),
        ("", "gsettings", {"DESKTOP_SESSION": "gnome"}),
        ("", "gsettings", {"DESKTOP_SESSION": "mate"}),
        ("", "gsettings", {"GNOME_DESKTOP_SESSION_ID": "this-is-deprecated"}),
        ("KDE", "kioslaverc", {"KDE_SESSION_VERSION": "5"}),
        ("KDE", "kioslaverc", {"KDE_SESSION_VERSION": "5", "DESKTOP_SESSION": "plasma"}),
        ("KDE", "kioslaverc", {"KDE_SESSION_VERSION": "6"}),
        ("KDE", "kioslaverc-socks", {"KDE_SESSION_VERSION": "5"}),
        ("KDE", "gsettings", {"KDE_SESSION_VERSION": "5"}),
        ("", "kioslaverc", {"KDE_FULL_SESSION": "true"}),
        ("", "kioslaverc", {"KDE_SESSION_VERSION": "5"}),
        ("sway", "kioslaverc", {"KDE_SESSION_VERSION": "6"}),
        ("GNOME", "none", {}),
        ("MATE", "env", env_proxy),
        ("XFCE", "env", env_proxy),
        ("LXQt", "env", env_proxy),
        ("", "env", env_proxy),
    ]
    arguments = sys.argv[1:]
    only = ""
    if "--only" in arguments:
        only = arguments[arguments.index("--only") + 1]
        del arguments[arguments.index("--only"):arguments.index("--only") + 2]
    browsers = arguments or ["chromium", "firefox"]
    for browser in browsers:
        for desktop, written, extra in rows:
            label = "%-9s %-14s %-16s %-44s" % (browser, desktop or "(unset)", written,
                                                " ".join("%s=%s" % kv for kv in extra.items() if kv[0] != "http_proxy"))
            if only not in label:
                continue
            result = measure(desktop, written, ports, extra, browser=browser)
            print("%s %s" % (label, "FOLLOWS" if result else "does not follow"), flush=True)
    # kioslaverc read from ~/.config or from $XDG_CONFIG_HOME?
    for browser in browsers:
        for written in ("kioslaverc", "kioslaverc-home"):
            label = "%-9s KDE, XDG_CONFIG_HOME=~/xdg-config, %s:" % (
                browser, "kioslaverc in $XDG_CONFIG_HOME" if written == "kioslaverc" else "kioslaverc in ~/.config")
            if only not in label:
                continue
            result = measure("KDE", written, ports, {"KDE_SESSION_VERSION": "5"}, xdg_config_home="xdg-config",
                             browser=browser)
            print("%s %s" % (label, "FOLLOWS" if result else "does not follow"), flush=True)
    http_proxy.shutdown()
    socks_proxy.shutdown()

if __name__ == "__main__":
    sys.exit(main())

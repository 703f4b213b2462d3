#!/usr/bin/env python3
"""Which proxy settings do headless Chromium and Firefox follow under each desktop?

    python3 scripts/measure-browser-proxy.py [chromium] [firefox]

Needs Debian's chromium and firefox-esr packages (not part of the build; install them to measure).
For every XDG_CURRENT_DESKTOP value it writes the settings the program writes for that desktop
(the GNOME proxy settings through a GSettings keyfile, kioslaverc on KDE), starts a loopback proxy
that answers every request itself, lets the browser fetch an address that does not resolve, and
reports whether the request came through the proxy. The *_proxy environment variables are measured
as a control. Everything lives in a temporary HOME; nothing of the user's is touched.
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

def start_proxy():
    server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Proxy)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server

def write_gsettings(config, port):
    folder = os.path.join(config, "glib-2.0", "settings")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "keyfile"), "w") as f:
        f.write("[system/proxy]\nmode='manual'\n\n")
        for scheme in ("http", "https", "ftp"):
            f.write("[system/proxy/%s]\nhost='127.0.0.1'\nport=%d\n\n" % (scheme, port))

def write_kioslaverc(config, port):
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "kioslaverc"), "w") as f:
        f.write("[Proxy Settings]\nProxyType=1\n")
        for key in ("httpProxy", "httpsProxy", "ftpProxy"):
            f.write("%s=http://127.0.0.1 %d\n" % (key, port))

def through_proxy(env, browser):
    home = env["HOME"]
    del SEEN[:]
    if browser == "chromium":
        out = subprocess.run(
            ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--user-data-dir=" + os.path.join(home, "chromium-profile"), "--dump-dom", TARGET],
            env=env, capture_output=True, text=True, timeout=60)
        return MARK in out.stdout and len(SEEN) > 0
    profile = os.path.join(home, "firefox-profile")
    os.makedirs(profile, exist_ok=True)
    with open(os.path.join(profile, "user.js"), "w") as f:
        f.write('user_pref("network.proxy.type", 5);\n')  # the default: use the system's settings
        f.write('user_pref("browser.shell.checkDefaultBrowser", false);\n')
    try:
        subprocess.run(["firefox-esr", "--headless", "--no-remote", "--profile", profile,
                        "--screenshot", os.path.join(home, "shot.png"), TARGET],
                       env=env, capture_output=True, text=True, timeout=90)
    except subprocess.TimeoutExpired:
        pass
    return len(SEEN) > 0

def measure(desktop, written, port, extra_env=None, xdg_config_home=None, browser="chromium"):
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
        env["GSETTINGS_BACKEND"] = "keyfile"
        target_config = env.get("XDG_CONFIG_HOME", config)
        if "gsettings" in written:
            write_gsettings(target_config, port)
        if "kioslaverc" in written:
            write_kioslaverc(target_config, port)
        if "kioslaverc-home" in written:
            write_kioslaverc(config, port)
        env.update(extra_env or {})
        return through_proxy(env, browser)

def main():
    proxy = start_proxy()
    port = proxy.server_address[1]
    rows = [
        ("GNOME", "gsettings", {}),
        ("ubuntu:GNOME", "gsettings", {}),
        ("X-Cinnamon", "gsettings", {}),
        ("Unity", "gsettings", {}),
        ("Pantheon", "gsettings", {}),
        ("Budgie:GNOME", "gsettings", {}),
        ("Deepin", "gsettings", {}),
        ("MATE", "gsettings", {}),
        ("XFCE", "gsettings", {}),
        ("LXDE", "gsettings", {}),
        ("LXQt", "gsettings", {}),
        ("sway", "gsettings", {}),
        ("", "gsettings", {}),
        ("KDE", "kioslaverc", {"KDE_SESSION_VERSION": "5"}),
        ("KDE", "kioslaverc", {"KDE_SESSION_VERSION": "6"}),
        ("KDE", "gsettings", {"KDE_SESSION_VERSION": "5"}),
        ("MATE", "env", {"http_proxy": "http://127.0.0.1:%d" % port}),
        ("XFCE", "env", {"http_proxy": "http://127.0.0.1:%d" % port}),
        ("LXQt", "env", {"http_proxy": "http://127.0.0.1:%d" % port}),
        ("", "env", {"http_proxy": "http://127.0.0.1:%d" % port}),
        ("GNOME", "none", {}),
        ("Cinnamon", "gsettings", {}),
        ("Budgie", "gsettings", {}),
        ("UKUI", "gsettings", {}),
        ("COSMIC", "gsettings", {}),
        ("MATE:GNOME", "gsettings", {}),
        ("", "kioslaverc", {"KDE_FULL_SESSION": "true"}),
        ("", "kioslaverc", {"KDE_SESSION_VERSION": "5"}),
        ("sway", "kioslaverc", {"KDE_SESSION_VERSION": "6"}),
    ]
    browsers = sys.argv[1:] or ["chromium", "firefox"]
    for browser in browsers:
        for desktop, written, extra in rows:
            result = measure(desktop, written, port, extra, browser=browser)
            print("%-9s %-14s %-16s %-28s %s" % (browser, desktop or "(unset)", written,
                                                 " ".join("%s=%s" % kv for kv in extra.items() if kv[0] != "http_proxy"),
                                                 "FOLLOWS" if result else "does not follow"), flush=True)
    # kioslaverc read from ~/.config or from $XDG_CONFIG_HOME?
    for written in ("kioslaverc", "kioslaverc-home"):
        result = measure("KDE", written, port, {"KDE_SESSION_VERSION": "5"}, xdg_config_home="xdg-config",
                         browser="chromium")
        print("KDE, XDG_CONFIG_HOME=~/xdg-config, %s: %s" % (
            "kioslaverc in $XDG_CONFIG_HOME" if written == "kioslaverc" else "kioslaverc in ~/.config",
            "FOLLOWS" if result else "does not follow"), flush=True)
    proxy.shutdown()

if __name__ == "__main__":
    sys.exit(main())

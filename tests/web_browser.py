"""The browsers the web page's test and benchmark drive, behind one interface: Chromium
and WebKitGTK through their WebDriver servers with selenium, Firefox through its own
Marionette protocol (Debian has no geckodriver). A static server of their own on
127.0.0.1 serves the page with a small watcher script, which keeps the page's errors
where every engine can read them."""

import functools
import http.server
import json
import os
import signal
import socket
import subprocess
import threading

from common import Env, WaitFor, Xvfb

# WebDriver's codes for the keys the tests press.
ALT, CONTROL, ENTER, PAUSE = "\ue00a", "\ue009", "\ue007", "\ue00b"

WINDOW = (1024, 800)
START_TIMEOUT = 60.0  # seconds for a browser to start
SCRIPT_TIMEOUT = 10.0  # seconds for a script in the page; a page that holds its thread fails
ANSWER_TIMEOUT = 2 * SCRIPT_TIMEOUT  # seconds for Firefox to answer a command

# Before the page's own scripts: what the page reports as an error, kept in order.
WATCHER = """<script>
window.PageErrors = [];
(function () {
  var note = function (text) { window.PageErrors.push(String(text)); };
  var consoleError = console.error;
  console.error = function () {
    note(Array.prototype.join.call(arguments, ' '));
    return consoleError.apply(console, arguments);
  };
  window.addEventListener('error', function (event) { note(event.message); });
  window.addEventListener('unhandledrejection', function (event) {
    note('unhandled rejection: ' + event.reason);
  });
})();
</script>
"""


def Watched(page):
    """The page's HTML with the watcher as the first thing in its head."""
    with open(page, encoding="utf-8") as source:
        html = source.read()
    if "<head>" not in html:
        raise AssertionError(f"{page} has no <head>")
    return html.replace("<head>", "<head>\n" + WATCHER, 1)


class PageServer:
    """A static server on 127.0.0.1 for a folder; it notes every path asked for."""

    def __init__(self, folder):
        self.requests = []
        requests = self.requests

        class Handler(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def send_head(self):
                requests.append(self.path)
                return super().send_head()

        handler = functools.partial(Handler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.origin = f"http://127.0.0.1:{self.server.server_address[1]}"

    def Url(self, name):
        return f"{self.origin}/{name}"

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def Need(path, package):
    if not os.path.exists(path):
        raise AssertionError(f"{path} is missing: install Debian's {package}")


def NeedSelenium():
    try:
        from selenium.webdriver.remote.remote_connection import RemoteConnection
    except ImportError as error:
        raise AssertionError("selenium is missing: install Debian's python3-selenium") from error
    # For the connections made from here on: a browser that no longer answers fails.
    RemoteConnection.set_timeout(ANSWER_TIMEOUT)


def KeyActions(keys, modifier):
    """WebDriver's key actions: each key pressed and released, with `modifier` held."""
    actions = [{"type": "keyDown", "value": modifier}] if modifier else []
    for key in keys:
        actions += [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]
    if modifier:
        actions.append({"type": "keyUp", "value": modifier})
    return [{"type": "key", "id": "keyboard", "actions": actions}]


def Descendants(pid):
    """The process ids under `pid`, from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    parent = int(stat.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
            children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def Kill(pids):
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


class Browser:
    """One browser with one window: what the page's test and benchmark ask of it."""

    name = None  # as the test's output and the benchmark name it

    def Open(self, url):
        raise NotImplementedError

    def Script(self, script, *args):
        """Runs `script` as a function body with `args` in the page; what it returns."""
        raise NotImplementedError

    def Keys(self, *keys, modifier=None):
        raise NotImplementedError

    def Click(self, element_id):
        raise NotImplementedError

    def Screenshot(self, path):
        raise NotImplementedError

    def Processes(self):
        """The browser's own processes (not its driver's), for their CPU."""
        raise NotImplementedError

    def Quit(self):
        raise NotImplementedError


class SeleniumBrowser(Browser):
    """A browser behind a WebDriver server, through selenium."""

    def __init__(self, driver, service):
        self.driver = driver
        self.service = service
        driver.set_script_timeout(SCRIPT_TIMEOUT)

    def Open(self, url):
        self.Checked(self.driver.get, url)

    def Script(self, script, *args):
        return self.Checked(self.driver.execute_script, script, *args)

    def Keys(self, *keys, modifier=None):
        from selenium.webdriver.remote.command import Command
        self.Checked(self.driver.execute, Command.W3C_ACTIONS,
                     {"actions": KeyActions(keys, modifier)})
        self.Checked(self.driver.execute, Command.W3C_CLEAR_ACTIONS)

    def Click(self, element_id):
        self.Checked(lambda: self.driver.find_element("id", element_id).click())

    def Checked(self, command, *args):
        """`command`'s result; a failure as the browser's own words for it, if any."""
        from selenium.common.exceptions import WebDriverException
        try:
            return command(*args)
        except WebDriverException as error:
            self.Explain(error)
            raise

    def Explain(self, error):
        """Raises a plainer error than `error` where the browser's output tells one."""

    def Screenshot(self, path):
        self.driver.save_screenshot(path)

    def Processes(self):
        return Descendants(self.service.process.pid)

    def Quit(self):
        # A browser that no longer answers is not left behind.
        processes = self.Processes()
        try:
            self.driver.quit()
        except Exception:  # noqa: BLE001 - what is left is killed below
            pass
        finally:
            self.service.stop()
            Kill(processes)


class Chromium(SeleniumBrowser):
    name = "Chromium"
    BINARY = "/usr/bin/chromium"
    DRIVER = "/usr/bin/chromedriver"

    def __init__(self, profile):
        Need(self.BINARY, "chromium")
        Need(self.DRIVER, "chromium-driver")
        NeedSelenium()
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        options = webdriver.ChromeOptions()
        options.binary_location = self.BINARY
        for argument in ("--headless", "--disable-gpu", "--no-first-run",
                         "--disable-background-networking", "--disable-component-update",
                         "--disable-sync", f"--window-size={WINDOW[0]},{WINDOW[1]}",
                         f"--user-data-dir={profile}"):
            options.add_argument(argument)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
        service = Service(self.DRIVER)
        super().__init__(webdriver.Chrome(service=service, options=options), service)


class WebKitGtk(SeleniumBrowser):
    """WebKitGTK's MiniBrowser under an Xvfb of its own (it has no headless mode, and
    with no display it never answers)."""

    name = "WebKitGTK"
    BINARY = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
    DRIVER = "/usr/bin/WebKitWebDriver"
    CRASH = "WebProcess CRASHED"  # what MiniBrowser prints when the page's process dies

    def __init__(self, profile):
        Need(self.BINARY, "webkit2gtk-driver")
        Need(self.DRIVER, "webkit2gtk-driver")
        NeedSelenium()
        from selenium import webdriver
        from selenium.webdriver.webkitgtk.service import Service
        self.xvfb = Xvfb()
        os.makedirs(profile, exist_ok=True)
        self.log = os.path.join(profile, "webkit.log")  # the driver's and browser's output
        # Xvfb has no GPU: WebKit's DMA-BUF renderer then draws through software GL,
        # at about 3 cores for the page, and its web process crashed in a plain page
        # of a canvas redrawn at 70 Hz; the renderer without DMA-BUF draws it in 9%.
        service = Service(self.DRIVER, log_path=self.log,
                          env=Env(self.xvfb.display, HOME=profile,
                                  XDG_CACHE_HOME=os.path.join(profile, "cache"),
                                  XDG_DATA_HOME=os.path.join(profile, "data"),
                                  WEBKIT_DISABLE_DMABUF_RENDERER="1"))
        service.start()
        options = webdriver.WebKitGTKOptions()
        options.binary_location = self.BINARY
        options.add_argument("--automation")
        started = {}

        def Start():
            try:
                started["driver"] = webdriver.Remote(command_executor=service.service_url,
                                                     options=options)
            except Exception as error:  # handed to the test's thread below
                started["error"] = error

        thread = threading.Thread(target=Start, daemon=True)
        thread.start()
        thread.join(START_TIMEOUT)
        if "driver" not in started:
            service.stop()
            self.xvfb.stop()
            raise AssertionError(f"WebKitGTK did not start: {started.get('error')}"
                                 if "error" in started else
                                 f"WebKitGTK did not start in {START_TIMEOUT:.0f} s")
        started["driver"].set_window_rect(0, 0, *WINDOW)
        super().__init__(started["driver"], service)

    def Explain(self, error):
        with open(self.log, errors="replace") as log:
            lines = log.read().splitlines()
        if any(self.CRASH in line for line in lines):
            # The web process's own last words (glibc's heap check, say) come before it.
            said = [line for line in lines if line.strip() and "WARNING" not in line][-2:]
            raise AssertionError(
                "WebKitGTK's web process crashed, a fault of WebKitGTK rather than of the page "
                "(a plain page that redraws a canvas at 70 Hz crashes it too); its last words: "
                + (" | ".join(said) or "none")) from error

    def Quit(self):
        try:
            super().Quit()
        finally:
            self.xvfb.stop()


class MarionetteError(Exception):
    pass


class Marionette:
    """Firefox's remote protocol: each message `LENGTH:JSON`, commands as
    [0, id, name, parameters], answers as [1, id, error, result]."""

    def __init__(self, port):
        self.connection = socket.create_connection(("127.0.0.1", port), timeout=ANSWER_TIMEOUT)
        self.received = b""
        self.last_id = 0
        self.Receive()  # the server's greeting

    def Receive(self):
        while b":" not in self.received:
            self.More()
        length, self.received = self.received.split(b":", 1)
        while len(self.received) < int(length):
            self.More()
        message, self.received = self.received[:int(length)], self.received[int(length):]
        return json.loads(message)

    def More(self):
        try:
            data = self.connection.recv(65536)
        except TimeoutError as error:
            raise MarionetteError(f"Firefox gave no answer in {ANSWER_TIMEOUT:.0f} s") from error
        if not data:
            raise MarionetteError("Firefox closed the connection")
        self.received += data

    def Call(self, command, parameters=None):
        self.last_id += 1
        body = json.dumps([0, self.last_id, command, parameters or {}]).encode()
        self.connection.sendall(str(len(body)).encode() + b":" + body)
        while True:
            kind, answer_id, error, result = self.Receive()
            if kind == 1 and answer_id == self.last_id:
                break
        if error:
            raise MarionetteError(f"{command}: {error.get('error')}: {error.get('message')}")
        return result

    def Close(self):
        self.connection.close()


# Firefox's settings for a test profile: Marionette on a port of its choosing, and no
# first-run pages, updates or reports.
FIREFOX_PREFERENCES = {
    "marionette.port": 0,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.startup.page": 0,
    "startup.homepage_welcome_url": "about:blank",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "browser.region.network.url": "",
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "extensions.update.enabled": False,
}

ELEMENT = "element-6066-11e4-a52e-4f735466cecf"  # WebDriver's key for an element


def ReadPort(path):
    """The port number Firefox writes into `path` once it listens; None before."""
    try:
        with open(path) as port:
            return int(port.read())
    except (OSError, ValueError):
        return None


class Firefox(Browser):
    name = "Firefox"
    BINARY = "/usr/bin/firefox-esr"

    def __init__(self, profile):
        Need(self.BINARY, "firefox-esr")
        os.makedirs(profile, exist_ok=True)
        with open(os.path.join(profile, "user.js"), "w") as prefs:
            for name, value in FIREFOX_PREFERENCES.items():
                prefs.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        port_file = os.path.join(profile, "MarionetteActivePort")
        self.process = subprocess.Popen(
            [self.BINARY, "--headless", "--marionette", "--no-remote", "--profile", profile,
             "--width", str(WINDOW[0]), "--height", str(WINDOW[1]), "about:blank"],
            env=Env(None, MOZ_HEADLESS="1", HOME=profile), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            port = WaitFor("Firefox's Marionette port", lambda: ReadPort(port_file),
                           START_TIMEOUT)
            self.marionette = Marionette(port)
            self.marionette.Call("WebDriver:NewSession", {"capabilities": {}})
            self.marionette.Call("WebDriver:SetTimeouts", {"script": int(SCRIPT_TIMEOUT * 1000)})
        except Exception:
            self.End()
            raise

    def Open(self, url):
        self.marionette.Call("WebDriver:Navigate", {"url": url})

    def Script(self, script, *args):
        return self.marionette.Call("WebDriver:ExecuteScript",
                                    {"script": script, "args": list(args)})["value"]

    def Keys(self, *keys, modifier=None):
        self.marionette.Call("WebDriver:PerformActions", {"actions": KeyActions(keys, modifier)})
        self.marionette.Call("WebDriver:ReleaseActions")

    def Click(self, element_id):
        element = self.marionette.Call("WebDriver:FindElement",
                                       {"using": "css selector", "value": "#" + element_id})
        self.marionette.Call("WebDriver:ElementClick", {"id": element["value"][ELEMENT]})

    def Screenshot(self, path):
        import base64
        shot = self.marionette.Call("WebDriver:TakeScreenshot", {"full": False})["value"]
        with open(path, "wb") as out:
            out.write(base64.b64decode(shot))

    def Processes(self):
        return [self.process.pid] + Descendants(self.process.pid)

    def Quit(self):
        try:
            self.marionette.Call("Marionette:Quit", {"flags": ["eForceQuit"]})
            self.marionette.Close()
            self.process.wait(timeout=20)
        except (MarionetteError, OSError, subprocess.TimeoutExpired):
            pass
        finally:
            self.End()

    def End(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait(timeout=10)


ENGINES = {"chromium": Chromium, "firefox": Firefox, "webkitgtk": WebKitGtk}


def StartBrowser(engine, profile):
    return ENGINES[engine](profile)


def ServedFolder(page, folder):
    """Makes `folder`, holding the watched page as intro.html alone, and returns it."""
    os.mkdir(folder)
    with open(os.path.join(folder, "intro.html"), "w", encoding="utf-8") as out:
        out.write(Watched(page))
    return folder

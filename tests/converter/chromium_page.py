"""A page loaded in Debian's real headless Chromium and driven through the DevTools protocol
over a pipe (--remote-debugging-pipe: commands in on descriptor 3, answers out on 4, each a JSON
text ended by NUL), so that no port is opened and no library beyond Python's own is needed."""

import fcntl
import json
import os
import shutil
import subprocess
import tempfile
import time

CHROMIUM = shutil.which("chromium")


class Page:
    """A file shown in a fresh headless Chromium, with its scripts run or not, once it has loaded
    or, with wait_load=False, as soon as it is asked for; evaluate() runs JavaScript in it (also
    where the page's own scripts do not run), click() presses the mouse where the page shows an
    element. launched is when Chromium was started, on the clock of time.monotonic(), which is
    the one that the timestamps of the page's lifecycle events (Page.lifecycleEvent) are on."""

    def __init__(self, path, timeout=60, scripts=True, wait_load=True):
        self.launched = time.monotonic()
        self.profile = tempfile.mkdtemp(prefix="pathtree-chromium-")
        commands_in, self.commands = os.pipe()
        self.answers, answers_out = os.pipe()
        # Above the descriptors that the child is given, so that moving them there cannot clash.
        high_in = fcntl.fcntl(commands_in, fcntl.F_DUPFD_CLOEXEC, 10)
        high_out = fcntl.fcntl(answers_out, fcntl.F_DUPFD_CLOEXEC, 10)
        os.close(commands_in)
        os.close(answers_out)

        def give_pipes():
            os.dup2(high_in, 3)
            os.dup2(high_out, 4)

        args = [CHROMIUM, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", f"--user-data-dir={self.profile}",
                "--remote-debugging-pipe", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium's sandbox refuses to run as root
        self.process = subprocess.Popen(args, preexec_fn=give_pipes, close_fds=False, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(high_in)
        os.close(high_out)
        self.deadline = time.monotonic() + timeout
        self.buffer = b""
        self.next_id = 0
        self.events = []
        target = self.send("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.send("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        self.send("Page.enable", session=True)
        self.send("Page.setLifecycleEventsEnabled", session=True, enabled=True)
        if not scripts:
            self.send("Emulation.setScriptExecutionDisabled", session=True, value=True)
        self.loader = self.send("Page.navigate", session=True, url="file://" + os.path.abspath(path))["loaderId"]
        if wait_load:
            self.wait_for("Page.loadEventFired")

    def close(self):
        self.process.kill()
        self.process.wait()
        os.close(self.commands)
        os.close(self.answers)
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def message(self):
        while b"\0" not in self.buffer:
            if time.monotonic() > self.deadline:
                raise TimeoutError("Chromium did not answer in time")
            piece = os.read(self.answers, 1 << 16)
            if not piece:
                raise RuntimeError("Chromium ended")
            self.buffer += piece
        text, _, self.buffer = self.buffer.partition(b"\0")
        return json.loads(text)

    def send(self, method, session=False, **params):
        self.next_id += 1
        command = {"id": self.next_id, "method": method, "params": params}
        if session:
            command["sessionId"] = self.session
        os.write(self.commands, json.dumps(command).encode() + b"\0")
        while True:
            answer = self.message()
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError(f"{method}: {answer['error']}")
                return answer["result"]
            self.events.append(answer)

    def wait_for(self, event, lifecycle=None):
        """The next event of that name, or with lifecycle the page's lifecycle event of that name
        (firstContentfulPaint, load, ...) for the file asked for."""
        def wanted(seen):
            if seen.get("method") != event:
                return False
            params = seen.get("params", {})
            return lifecycle is None or (params.get("name") == lifecycle and params.get("loaderId") == self.loader)
        while True:
            for seen in self.events:
                if wanted(seen):
                    self.events.remove(seen)
                    return seen
            self.events.append(self.message())

    def evaluate(self, expression):
        """The value of the expression, or of the promise that it gives once that is settled."""
        result = self.send("Runtime.evaluate", session=True, expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def click(self, selector):
        """Presses and releases the left mouse button at the middle of the element, scrolled into
        view first where it is not."""
        box = self.evaluate(f"(() => {{ const e = document.querySelector({json.dumps(selector)}); "
                            "e.scrollIntoView({block: 'nearest'}); const r = e.getBoundingClientRect(); "
                            "return [r.x + r.width / 2, r.y + r.height / 2]; })()")
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", session=True, type=kind, x=box[0], y=box[1], button="left",
                      clickCount=1)

    def press(self, key, code, key_code):
        """Presses and releases a key on the element with the focus, as a keyboard does: the key
        "Enter", its code "Enter" and its key code 13, for one."""
        text = {"Enter": "\r", " ": " "}.get(key, "")
        self.send("Input.dispatchKeyEvent", session=True, type="keyDown", key=key, code=code,
                  windowsVirtualKeyCode=key_code, text=text)
        self.send("Input.dispatchKeyEvent", session=True, type="keyUp", key=key, code=code,
                  windowsVirtualKeyCode=key_code)

"""A small language-server client for the tests: starts vork-lsp, frames messages, collects
the server's notifications and answers requests by id."""
import json
import os
import select
import subprocess
import time


class Client:
    def __init__(self, server, args=(), cwd=None):
        self.proc = subprocess.Popen([server, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, cwd=cwd)
        self.next_id = 0
        self.buffer = b""
        self.notifications = []
        self.replies = {}
        self.unnumbered = []  # replies without an id (to messages that could not be read)

    def send_raw(self, data: bytes):
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def send(self, message):
        body = json.dumps(message).encode()
        self.send_raw(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def notify(self, method, params):
        self.send({"jsonrpc": "2.0", "method": method, "params": params})

    def request_async(self, method, params):
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": self.next_id, "method": method, "params": params})
        return self.next_id

    def request(self, method, params, timeout=10):
        rid = self.request_async(method, params)
        return self.wait_reply(rid, timeout)

    def wait_reply(self, rid, timeout=10):
        end = time.monotonic() + timeout
        while rid not in self.replies:
            if not self.pump(end - time.monotonic()):
                raise TimeoutError(f"no reply to request {rid}")
        return self.replies.pop(rid)

    def pump(self, timeout):
        """Reads what the server wrote within timeout; False when nothing came."""
        if timeout <= 0:
            return False
        got = False
        while True:
            message = self._take()
            if message is None:
                break
            got = True
            if "id" in message and "method" not in message:
                if message["id"] is None:
                    self.unnumbered.append(message)
                else:
                    self.replies[message["id"]] = message
            else:
                self.notifications.append(message)
        if got:
            return True
        ready, _, _ = select.select([self.proc.stdout], [], [], timeout)
        if not ready:
            return False
        chunk = os.read(self.proc.stdout.fileno(), 1 << 16)
        if not chunk:
            raise EOFError("the server closed its output")
        self.buffer += chunk
        return True

    def _take(self):
        end = self.buffer.find(b"\r\n\r\n")
        if end < 0:
            return None
        header = self.buffer[:end].decode()
        length = int(header.split(":")[1])
        if len(self.buffer) < end + 4 + length:
            return None
        body = self.buffer[end + 4:end + 4 + length]
        self.buffer = self.buffer[end + 4 + length:]
        return json.loads(body)

    def diagnostics(self, uri, timeout=5):
        """The latest diagnostics published for uri, waiting for a first publication."""
        end = time.monotonic() + timeout
        while True:
            found = [n for n in self.notifications
                     if n.get("method") == "textDocument/publishDiagnostics" and n["params"]["uri"] == uri]
            if found:
                return found[-1]["params"]["diagnostics"]
            if not self.pump(end - time.monotonic()):
                raise TimeoutError(f"no diagnostics for {uri}")

    def settle(self, seconds=0.4):
        end = time.monotonic() + seconds
        while self.pump(end - time.monotonic()):
            pass

    def initialize(self, root=None, options=None):
        params = {"processId": os.getpid(), "capabilities": {},
                  "rootUri": ("file://" + root) if root else None}
        if options is not None:
            params["initializationOptions"] = options
        reply = self.request("initialize", params)
        self.notify("initialized", {})
        return reply

    def open(self, path, text, version=1):
        self.notify("textDocument/didOpen", {"textDocument": {"uri": "file://" + path, "languageId": "asm",
                                                              "version": version, "text": text}})

    def change_range(self, path, change, version):
        self.notify("textDocument/didChange", {"textDocument": {"uri": "file://" + path, "version": version},
                                               "contentChanges": [change]})

    def change(self, path, text, version):
        self.notify("textDocument/didChange", {"textDocument": {"uri": "file://" + path, "version": version},
                                               "contentChanges": [{"text": text}]})

    def close(self):
        try:
            self.request("shutdown", None, timeout=5)
            self.notify("exit", None)
            self.proc.stdin.close()
        except (BrokenPipeError, TimeoutError, EOFError):
            pass
        try:
            return self.proc.wait(timeout=10)
        finally:
            self.proc.stdout.close()
            self.proc.stderr.close()

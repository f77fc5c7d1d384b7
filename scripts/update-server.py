#!/usr/bin/env python3
"""The sample's stand-in for the maker's web server, on 127.0.0.1.

Serves the update index and the package of one folder (as the build makes
them: index.xml, payload.lib and their .sig files) under the paths the
installer asks for, and prints each feedback note posted to it. The port is
chosen by the system; the first line printed names it ("port N"). Without
an index in the folder it offers nothing and only takes notes.

    python3 scripts/update-server.py <folder with index.xml and payload.lib>
"""
import http.server
import socketserver
import sys
import urllib.parse
import xml.etree.ElementTree as ElementTree
from pathlib import Path

folder = Path(sys.argv[1])
# The offer's name on the server: its file name without the extension.
index = folder / "index.xml"
offers = set()
if index.is_file():
    offers = {Path(u.get("filename", "")).stem for u in ElementTree.parse(index).getroot().iter("update")}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def reply(self, body, status=200):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        query = urllib.parse.urlsplit(self.path).query
        fields = dict(part.partition("=")[::2] for part in query.split("&"))
        name = None
        if fields.get("op") == "getindex" and index.is_file():
            name = "index.xml"
        elif fields.get("op") == "getindex.sig" and index.is_file():
            name = "index.xml.sig"
        elif fields.get("op") == "getupdate":
            wanted = fields.get("updatename", "")
            stem, signature = (wanted[:-4], True) if wanted.endswith(".sig") else (wanted, False)
            if stem in offers:
                name = "payload.lib.sig" if signature else "payload.lib"
        if name is None:
            self.reply(b"", 404)
            return
        print(f"sent {name} for {self.path}", flush=True)
        self.reply((folder / name).read_bytes())

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        fields = urllib.parse.parse_qs(self.rfile.read(length).decode("utf-8"), keep_blank_values=True)
        if urllib.parse.urlsplit(self.path).path == "/submitnoteprog.php":
            print("Feedback note received:", flush=True)
            for key in ("subject", "text", "email", "hash"):
                value = fields.get(key, [""])[0].replace("\n", "\n    ")
                print(f"  {key}: {value}", flush=True)
            self.reply(b"")
        else:
            self.reply(b"", 404)

    def log_message(self, *arguments):
        pass


class Server(http.server.HTTPServer):
    def server_bind(self):
        # The address stands for the server's name: the name service is never
        # asked, as one whose hosts line names no source faults the C library.
        socketserver.TCPServer.server_bind(self)
        self.server_name, self.server_port = self.server_address[:2]


server = Server(("127.0.0.1", 0), Handler)
print(f"port {server.server_address[1]}", flush=True)
server.serve_forever()

"""The sound peer of the HTTP tests and the download benchmark. Serves the folder that its argument names."""

import socket
import sys
from pathlib import Path

from aiohttp import web

FOLDER = Path(sys.argv[1])
routes = web.RouteTableDef()


@routes.get("/file/{name}")
async def file(request):
    return web.FileResponse(FOLDER / request.match_info["name"])


@routes.get("/chunked/{coding}/{name}")
async def chunked(request):
    response = web.StreamResponse()
    response.enable_chunked_encoding()
    response.enable_compression(web.ContentCoding(request.match_info["coding"]))
    await response.prepare(request)
    content = (FOLDER / request.match_info["name"]).read_bytes()
    for at in range(0, len(content), 50001):
        await response.write(content[at : at + 50001])
    return response


@routes.get("/halfway/{name}")
async def halfway(request):
    """Breaks off every GET that has no range after half of the file."""
    path = FOLDER / request.match_info["name"]
    if request.method == "HEAD" or "Range" in request.headers:
        return web.FileResponse(path)
    status = path.stat()
    response = web.StreamResponse(headers={"ETag": f'"{status.st_mtime_ns:x}-{status.st_size:x}"'})
    response.content_length = status.st_size
    await response.prepare(request)
    await response.write(path.read_bytes()[: status.st_size // 2])
    request.transport.close()
    return response


@routes.post("/echo")
async def echo(request):
    """Returns the decoded body, and tells how it came."""
    came = [request.headers.get(name, "-") for name in ("Content-Type", "Content-Encoding", "Transfer-Encoding")]
    return web.Response(body=await request.read(), headers={"Came-As": " ".join(came)})


application = web.Application(client_max_size=1 << 30)
application.add_routes(routes)
listener = socket.create_server(("127.0.0.1", 0))
print(listener.getsockname()[1], flush=True)
web.run_app(application, sock=listener, print=None)

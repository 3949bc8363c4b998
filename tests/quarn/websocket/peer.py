"""A WebSocket server that echoes messages, obeys a few commands and prints how each connection was closed.

The argument is a JSON object of permessage-deflate settings, or null for no compression.
"""

import asyncio
import json
import sys

import websockets
from websockets.extensions.permessage_deflate import ServerPerMessageDeflateFactory


async def fragments(peer):
    """Three fragments; the last is sent only once the client has answered a ping between them."""
    yield "one two "
    yield "one two "
    await (await peer.ping(b"between"))
    yield "three"


async def obey(peer, message):
    if message == "!fragments":
        await peer.send(fragments(peer))
    elif message == "!extensions":
        await peer.send(peer.response_headers.get("Sec-WebSocket-Extensions", "none"))
    elif isinstance(message, str) and message.startswith("!zeros "):
        size, piece = map(int, message.split()[1:])
        await peer.send(bytes(min(piece, size - at)) for at in range(0, size, piece))
    else:
        await peer.send(message)


async def serve(peer):
    try:
        async for message in peer:
            await obey(peer, message)
    except (websockets.ConnectionClosed, websockets.InvalidState):
        pass
    await peer.wait_closed()
    print(peer.close_code, peer.close_reason, flush=True)


async def main(deflate):
    extensions = [] if deflate is None else [ServerPerMessageDeflateFactory(**deflate)]
    async with websockets.serve(
        serve, "127.0.0.1", 0, compression=None, extensions=extensions, ping_interval=None, close_timeout=60
    ) as server:
        print(server.sockets[0].getsockname()[1], flush=True)
        await asyncio.Future()


asyncio.run(main(json.loads(sys.argv[1])))

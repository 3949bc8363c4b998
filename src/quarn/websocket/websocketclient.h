#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "quarn/async/asynccache.h"
#include "quarn/async/semaphore.h"
#include "quarn/net/tcpclient.h"
#include "quarn/websocket/handshake.h"
#include "quarn/websocket/websocketframe.h"
#include "quarn/z/zsync.h"

namespace quarn {

/// A negative result is printed as an error; the next message is delivered all the same.
using FuncOnMessage = std::function<int(const std::string& payload)>;
using FuncOnClose = std::function<void(int nUserValue)>;

/// A client for "ws://" URLs (RFC 6455) with permessage-deflate (RFC 7692). Time-outs are milliseconds.
///
/// One thread owns the client. The message callbacks run on a worker thread; they may send and `close`, but must not
/// destroy the client. While they are busy, also with a send that waits its turn, the server is held back, and nothing
/// is dropped. Pings are answered by the client itself.
///
/// A frame above 256 KiB, its header included, or a message above 16 MiB ends the connection with code 1009; a frame
/// with a reserved bit that no agreed extension uses ends it with 1002.
/// A lost connection stays lost until the next `connect`; the messages that had arrived are still delivered.
/// A close frame from the server ends the deliveries, and is answered by the owner's `close`.
class CWebSocketClient {
public:
    /// `nUserValue` is handed to the close callback.
    explicit CWebSocketClient(int nUserValue = 0);
    virtual ~CWebSocketClient();

    /// Not while connected. `funcOnClose` may be empty. Returns 0, or -1 when another is, which stores nothing.
    int setCallbacks(FuncOnMessage funcOnText, FuncOnMessage funcOnBinary, FuncOnClose funcOnClose);
    /// Whether `connect` offers compression, as it does at first. Returns 0.
    int setDeflateOffer(bool bOffer);
    /// 0 or less means 6000. Returns 0.
    int setSendTimeout(int nMilliseconds);

    /// `nTimeout` limits the name lookup and the TCP connect each; the server then has 3000 ms to reply. Once the
    /// address is known, an earlier connection is closed, without the close callback.
    /// Returns 0, -1 no callbacks, -2 no such URL, -3 the lookup failed, -4 it gave no address, -5 no such port,
    /// -6 no TCP connection, -7 the worker did not start or is the caller, -8 the receive thread did not start,
    /// -9 the handshake failed, or the URL holds a CR, LF or NUL.
    int connect(const std::string& sUrl, int nTimeout);

    /// Sends code 1000, releases the connection and calls the close callback; without a connection it does nothing.
    /// On a sound connection it waits for the message callback under way and drops the messages behind it; on a lost
    /// one it waits until all that had arrived are delivered. Returns 0.
    /// From a message callback it just ends the connection, and leaves the rest to the owner's `close`.
    int close();
    /// False as soon as the connection is lost or ended, while messages may still be on their way to the callbacks.
    bool isConnected() const { return m_bSending && m_tcpClient.isConnected(); }

    // A send that finds the connection gone, or breaks it by sending part of a frame, makes the owner `close`.

    /// One message. Returns 0, -1 null data or no bytes, -2 not connected, -3 compression failed, or the code of
    /// `send` minus 100.
    int sendText(const char* pData, int nLength);
    int sendText(const std::string& text);
    int sendBinary(const char* pData, int nLength);
    int sendBinary(const std::string& data);
    /// An empty reason is sent as "unknown". Returns 0, -1 a reason above 123 bytes, for which nothing is sent, or -2
    /// when it was not sent.
    int sendCloseFrame(unsigned short nCode, const std::string& sReason);
    /// Masked. Returns 0, -1 the frame is too large, -2 it was not sent, or not whole.
    int send(const CWebSocketFrame& frame, int nTimeout);
    /// Bytes as they are. Returns 0, -1 null data or no bytes, -2 not all were sent, or the TCP client's code minus 16.
    int send(const char* pData, int nLength, int nTimeout);

private:
    static constexpr int kCacheSize = 262144;
    static constexpr int kDefaultSendTimeout = 6000;

    // The connection: websocketclient.cpp
    int open(const std::string& sAddress, int nPort, int nTimeout, const CHttpHeader& request);
    int sendHandshake(const CHttpHeader& request);
    bool disconnect();
    void release();
    void endConnection(unsigned short nCode, const std::string& sReason);

    // Sending: websocketsend.cpp. The write functions need `m_sendMutex`.
    template <class Write>
    int sendAlone(Write write);
    int sendMessage(int nOpcode, std::string_view payload);
    int answerPing(const std::string& payload);
    void holdBackPongs();
    void sendHeldPongs();
    int sendPong(const CWebSocketFrame& pong);
    int writeMessage(int nOpcode, std::string_view payload);
    int writeFrame(const CWebSocketFrame& frame, int nTimeout);
    int writeBytes(const char* pData, int nLength, int nTimeout);

    // Receiving: websocketreceive.cpp
    bool isWorker() const;
    void stopReceiving();
    int onReceive(const char* pData, int nLength);
    int onFrame(const char* pData, int nLength, bool& bStop);
    int takeHandshakeReply(std::string_view bytes);
    int takeFrame(std::string_view bytes);
    int handleFrame(CWebSocketFrame frame);
    int handleMessage(CWebSocketFrame message);
    int refuseAsTooBig();
    int refuseAsProtocolError();

    FuncOnMessage m_funcOnText;
    FuncOnMessage m_funcOnBinary;
    FuncOnClose m_funcOnClose;
    const int m_nUserValue;
    std::atomic<bool> m_bOfferDeflate = true;
    std::atomic<int> m_nSendTimeout = kDefaultSendTimeout;

    std::atomic<bool> m_bConnected = false;  ///< From the handshake until the owner closes, even if lost meanwhile.
    std::atomic<bool> m_bSending = false;    ///< Frames may still be written.
    std::atomic<bool> m_bReceiving = false;  ///< What arrives is still wanted.
    CSemaphoreEx m_semHandshake;
    CSemaphoreEx m_semRoom;     ///< Wakes the receive thread when the cache may have room again.
    CSemaphoreEx m_semDrained;  ///< Never posted: it is closed when no more bytes will arrive.

    // The handshake under way.
    std::string m_sKey;
    bool m_bDeflateOffered = false;

    // What the server's reply allows. Written by the worker before it sets `m_bConnected`.
    bool m_bDeflate = false;
    bool m_bKeepContext = true;
    int m_nWindowBits = kRawWindowBits;

    /// Keeps frames apart, and compressed messages in the order of the deflater's context.
    std::mutex m_sendMutex;
    std::optional<CSyncDeflater> m_deflater;  ///< None: the next message starts a new context.

    std::mutex m_pongMutex;  ///< Guards the next two. Taken before `m_sendMutex`.
    bool m_bOwnerSending = false;
    std::deque<CWebSocketFrame> m_heldPongs;  ///< To follow the owner's frame.

    // The worker's own.
    bool m_bHandshakeDone = false;
    std::optional<CSyncInflater> m_inflater;
    const std::string m_sTail{"\x00\x00\xFF\xFF", 4};  ///< The end of a sync flush, which every sender drops.
    std::optional<CWebSocketFrame> m_unfinished;       ///< A first fragment, with the payloads that have followed it.

    // Last, so that their threads end before anything else is destroyed.
    CAsyncCache m_cache{kCacheSize};
    CTcpClientInet m_tcpClient;
};

}  // namespace quarn

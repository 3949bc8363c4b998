// The whole base library.
#pragma once

#include "quarn/output.h"

#include "quarn/text/address.h"
#include "quarn/text/base64.h"
#include "quarn/text/bytes.h"
#include "quarn/text/codepage.h"
#include "quarn/text/encoding.h"
#include "quarn/text/format.h"
#include "quarn/text/numbers.h"
#include "quarn/text/print.h"
#include "quarn/text/split.h"
#include "quarn/text/strings.h"

#include "quarn/time/calendar.h"
#include "quarn/time/clock.h"
#include "quarn/time/thread.h"

#include "quarn/file/drives.h"
#include "quarn/file/file.h"
#include "quarn/file/folder.h"
#include "quarn/file/pathparts.h"
#include "quarn/file/read.h"
#include "quarn/file/textfile.h"
#include "quarn/file/write.h"

#include "quarn/xml/xmlloader.h"

#include "quarn/digest/checksum.h"
#include "quarn/digest/hmac.h"
#include "quarn/digest/md5.h"
#include "quarn/digest/sha.h"
#include "quarn/digest/shacore.h"
#include "quarn/digest/signature.h"

#include "quarn/secure/aescipher.h"
#include "quarn/secure/aesfunctions.h"
#include "quarn/secure/pvtaes.h"
#include "quarn/secure/rawaes.h"
#include "quarn/secure/scramble.h"
#include "quarn/secure/xxtea.h"

#include "quarn/z/zbuffer.h"
#include "quarn/z/zcompress.h"
#include "quarn/z/zfile.h"
#include "quarn/z/zformat.h"
#include "quarn/z/zsync.h"
#include "quarn/z/zuncompress.h"

#include "quarn/archive/tarwriter.h"
#include "quarn/archive/tgza.h"

#include "quarn/async/asynccache.h"
#include "quarn/async/bytebuffer.h"
#include "quarn/async/semaphore.h"

#include "quarn/net/connect.h"
#include "quarn/net/dns.h"
#include "quarn/net/dnsmessage.h"
#include "quarn/net/interfaces.h"
#include "quarn/net/listen.h"
#include "quarn/net/payload.h"
#include "quarn/net/safevariable.h"
#include "quarn/net/socket.h"
#include "quarn/net/tcpclient.h"
#include "quarn/net/tcpconnect.h"
#include "quarn/net/udpexchange.h"

#include "quarn/http/download.h"
#include "quarn/http/httpclient.h"
#include "quarn/http/httpconnector.h"
#include "quarn/http/httpexecutor.h"
#include "quarn/http/httpheader.h"
#include "quarn/http/reply.h"
#include "quarn/http/signurl.h"
#include "quarn/http/url.h"

#include "quarn/websocket/websocketclient.h"
#include "quarn/websocket/websocketframe.h"

#include "quarn/lua/interpreter.h"
#include "quarn/lua/luastrings.h"

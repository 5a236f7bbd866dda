#pragma once
// A web server on 127.0.0.1 for tests, in the test's own process (the stand-in program's server):
// it answers each GET from a script (by the request's path and query as sent), after a delay
// when one is set, or never (a peer that hangs). Every request is recorded.
//
//   HttpStub web;
//   web.reply("/zevmydatetime.php", "x\r\n~> Date:2021-06-07 09:05:30\r\n");
//   ... the client asks http://127.0.0.1:<web.port()>/zevmydatetime.php ...
//   EXPECT_EQ(web.requests(), QStringList{"/zevmydatetime.php"});
#include "http_sim_server.h"

class HttpStub : public HttpSimServer {
public:
    HttpStub() { listen(0); }
};

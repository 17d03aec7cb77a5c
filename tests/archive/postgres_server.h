// SPDX-License-Identifier: GPL-3.0-or-later
// A private PostgreSQL 15 server for the tests: made with initdb in a
// temporary folder, run by pg_ctl as an unprivileged user (the server
// refuses root), listening only on 127.0.0.1 on a free port and on a Unix
// socket in its folder, trusting local connections of the role corvane.
// It is stopped at once and its folder removed when the object goes.
#pragma once

#include <memory>
#include <string>

namespace corvane::testing {

class PostgresServer {
public:
    // A running server; nullptr and `whyNot` said when none can be run here.
    static std::unique_ptr<PostgresServer> Start(std::string& whyNot);
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // A new, empty database and the archive URI naming it.
    std::string NewDatabase(const std::string& name);
    // postgresql://corvane@127.0.0.1:PORT/DATABASE
    std::string Uri(const std::string& database) const;

    // Stops the server as a crash would (pg_ctl stop -m immediate).
    void Stop();
    // Starts it again on the same port, waiting until it takes connections.
    void Resume();

    // The first column of the first row of `sql` in `database`; -1 when none.
    long long Count(const std::string& database, const std::string& sql) const;

private:
    PostgresServer(std::string folder, int port) : folder_(std::move(folder)), port_(port) {}
    bool Control(const std::string& arguments) const;

    std::string folder_;
    int port_;
    bool running_ = false;
};

}  // namespace corvane::testing

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/archive/postgres_server.h"

#include <libpq-fe.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace corvane::testing {
namespace {

const std::filesystem::path kBin = "/usr/lib/postgresql/15/bin";
constexpr uid_t kNobody = 65534;
constexpr const char* kRole = "corvane";
constexpr int kStartTimeoutSeconds = 60;

// A port nothing listens on now, on 127.0.0.1.
int FreePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// The server refuses root: as root, commands run as nobody.
std::string AsServerUser() { return getuid() == 0 ? "runuser -u nobody -- " : ""; }

std::string FileText(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

std::unique_ptr<PostgresServer> PostgresServer::Start(std::string& whyNot)
{
    if (!std::filesystem::exists(kBin / "initdb") || !std::filesystem::exists(kBin / "pg_ctl")) {
        whyNot = "PostgreSQL 15 is not installed (tools/setup-debian.sh installs postgresql-15)";
        return nullptr;
    }
    if (getuid() == 0 && std::system("command -v runuser >/dev/null") != 0) {
        whyNot = "runuser is missing: the server cannot be run as an unprivileged user";
        return nullptr;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-pg-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        whyNot = "cannot make a temporary folder";
        return nullptr;
    }
    if (getuid() == 0 && chown(pattern.c_str(), kNobody, kNobody) != 0) {
        std::filesystem::remove_all(pattern);
        whyNot = "cannot give the server's folder to nobody";
        return nullptr;
    }
    std::unique_ptr<PostgresServer> server(new PostgresServer(pattern, FreePort()));
    const std::string initdb = AsServerUser() + (kBin / "initdb").string() + " -D " + pattern +
                               "/data -U " + kRole + " -A trust --no-sync -E UTF8 --locale=C >" +
                               pattern + "/initdb.log 2>&1";
    if (std::system(initdb.c_str()) != 0) {
        whyNot = "initdb failed: " + FileText(pattern + "/initdb.log");
        return nullptr;
    }
    server->Resume();
    if (!server->running_) {
        whyNot = "the server did not start: " + FileText(pattern + "/server.log");
        return nullptr;
    }
    return server;
}

PostgresServer::~PostgresServer()
{
    if (running_) {
        Stop();
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

bool PostgresServer::Control(const std::string& arguments) const
{
    const std::string command = AsServerUser() + (kBin / "pg_ctl").string() + " -D " + folder_ +
                                "/data -l " + folder_ + "/server.log " + arguments + " >>" +
                                folder_ + "/pg_ctl.log 2>&1";
    return std::system(command.c_str()) == 0;
}

void PostgresServer::Stop()
{
    Control("stop -m immediate -w");
    running_ = false;
}

void PostgresServer::Resume()
{
    // fsync off: the tests stop the server, never the machine.
    running_ = Control("start -w -t " + std::to_string(kStartTimeoutSeconds) +
                       " -o \"-c listen_addresses=127.0.0.1 -p " + std::to_string(port_) + " -k " +
                       folder_ + " -c fsync=off\"");
}

std::string PostgresServer::Uri(const std::string& database) const
{
    return std::string("postgresql://") + kRole + "@127.0.0.1:" + std::to_string(port_) + "/" +
           database;
}

std::string PostgresServer::NewDatabase(const std::string& name)
{
    PGconn* conn = PQconnectdb(Uri("postgres").c_str());
    PQclear(PQexec(conn, ("CREATE DATABASE " + name).c_str()));
    PQfinish(conn);
    return Uri(name);
}

long long PostgresServer::Count(const std::string& database, const std::string& sql) const
{
    PGconn* conn = PQconnectdb(Uri(database).c_str());
    PGresult* result = PQexec(conn, sql.c_str());
    long long count = -1;
    if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0) {
        count = std::atoll(PQgetvalue(result, 0, 0));
    }
    PQclear(result);
    PQfinish(conn);
    return count;
}

}  // namespace corvane::testing

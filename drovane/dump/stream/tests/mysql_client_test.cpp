// The client connection's safety settings against a real server: passwords
// only travel scrambled, and errors never carry them.
#include <gtest/gtest.h>

#include "dump/stream/mysql_client.h"
#include "testing/mariadb_sandbox.h"

namespace dump
{
namespace
{

using testing_support::MariaDbSandbox;

ServerAddress addressOf(const MariaDbSandbox & db, const std::string & user, const std::string & password)
{
    return ServerAddress{db.host(), static_cast<std::uint16_t>(db.port()), user, password};
}

class MysqlClientTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { db_ = new MariaDbSandbox(); }
    static void TearDownTestSuite()
    {
        delete db_;
        db_ = nullptr;
    }
    static MariaDbSandbox * db_;
};
MariaDbSandbox * MysqlClientTest::db_ = nullptr;

// One server for every way of authenticating (each test case of the suite
// starts its own server under ctest).
TEST_F(MysqlClientTest, PasswordOnlyEverTravelsScrambled)
{
    // The scrambling plugins connect.
    MysqlConnection native;
    Status opened = native.Open(addressOf(*db_, db_->user(), db_->password()), "");
    ASSERT_TRUE(opened.ok()) << opened.message();
    EXPECT_TRUE(native.Execute("SELECT 1").ok());

    db_->execute("INSTALL SONAME 'auth_ed25519'");
    db_->execute("CREATE USER 'ed'@'%' IDENTIFIED VIA ed25519 USING PASSWORD('ed-secret')");
    MysqlConnection ed;
    opened = ed.Open(addressOf(*db_, "ed", "ed-secret"), "");
    EXPECT_TRUE(opened.ok()) << opened.message();

    // PAM authentication asks the client for the password in clear text: the
    // client refuses before anything is sent (CR_PLUGIN_NOT_ALLOWED).
    db_->execute("INSTALL SONAME 'auth_pam'");
    db_->execute("CREATE USER 'pam'@'%' IDENTIFIED VIA pam");
    MysqlConnection pam;
    opened = pam.Open(addressOf(*db_, "pam", "pam-secret"), "");
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.message().find("(errno 5010)"), std::string::npos) << opened.message();
    EXPECT_EQ(opened.message().find("pam-secret"), std::string::npos);

    // A refused password: the error names server and user, not the password.
    MysqlConnection wrong;
    opened = wrong.Open(addressOf(*db_, db_->user(), "guessed-wrong"), "");
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.message().find(db_->user()), std::string::npos) << opened.message();
    EXPECT_EQ(opened.message().find("guessed-wrong"), std::string::npos) << opened.message();
}

TEST_F(MysqlClientTest, ShutdownFromAnotherThreadEndsABlockedQuery)
{
    MysqlConnection conn;
    ASSERT_TRUE(conn.Open(addressOf(*db_, db_->user(), db_->password()), "").ok());
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        conn.Shutdown();
    });
    auto start = std::chrono::steady_clock::now();
    Status slept = conn.Execute("SELECT SLEEP(20)");
    stopper.join();
    EXPECT_FALSE(slept.ok());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

} // namespace
} // namespace dump

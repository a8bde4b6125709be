// SPDX-License-Identifier: MIT
#include "ServerUrl.h"

#include <gtest/gtest.h>

namespace
{

QString Endpoint(const char* szTyped)
{
    QUrl url;
    QString error;
    if (!NormaliseServerUrl(QString::fromUtf8(szTyped), url, error))
        return QStringLiteral("refused: ") + error;
    return url.toString();
}

} // namespace

TEST(ServerUrl, WhatUsersTypeLeadsToTheService)
{
    const QString expected = QStringLiteral("https://crm.example.com/suitecrm/service/v4_1/rest.php");
    EXPECT_EQ(Endpoint("https://crm.example.com/suitecrm"), expected);
    EXPECT_EQ(Endpoint("  https://crm.example.com/suitecrm/  "), expected);
    EXPECT_EQ(Endpoint("https://crm.example.com/suitecrm/index.php"), expected);
    EXPECT_EQ(Endpoint("https://crm.example.com/suitecrm/index.php?module=Home&action=index#top"), expected);
    EXPECT_EQ(Endpoint("https://crm.example.com/suitecrm/service/v4_1/rest.php"), expected);
    EXPECT_EQ(Endpoint("https://crm.example.com/suitecrm/service/v4_1/"), expected);
    EXPECT_EQ(Endpoint("HTTPS://crm.example.com/suitecrm"), expected);
    EXPECT_EQ(Endpoint("http://crm.example.com:8080"),
              QStringLiteral("http://crm.example.com:8080/service/v4_1/rest.php"));
}

TEST(ServerUrl, BareHostsAreSecureExceptOnThisMachine)
{
    EXPECT_EQ(Endpoint("crm.example.com"), QStringLiteral("https://crm.example.com/service/v4_1/rest.php"));
    EXPECT_EQ(Endpoint("crm.example.com/suitecrm"),
              QStringLiteral("https://crm.example.com/suitecrm/service/v4_1/rest.php"));
    EXPECT_EQ(Endpoint("localhost:8080"), QStringLiteral("http://localhost:8080/service/v4_1/rest.php"));
    EXPECT_EQ(Endpoint("127.0.0.1:5000/crm/"), QStringLiteral("http://127.0.0.1:5000/crm/service/v4_1/rest.php"));
}

TEST(ServerUrl, RefusesWhatIsNoWebAddress)
{
    EXPECT_TRUE(Endpoint("").startsWith(QStringLiteral("refused: ")));
    EXPECT_TRUE(Endpoint("   ").startsWith(QStringLiteral("refused: ")));
    EXPECT_TRUE(Endpoint("ftp://crm.example.com").startsWith(QStringLiteral("refused: ")));
    EXPECT_TRUE(Endpoint("http://").startsWith(QStringLiteral("refused: ")));
    EXPECT_EQ(Endpoint("file:///etc/passwd"),
              QStringLiteral("refused: The server address \"file:///etc/passwd\" is not a valid web address."));
}

TEST(ServerUrl, DropsCredentialsTypedIntoTheAddress)
{
    EXPECT_EQ(Endpoint("https://user:secret@crm.example.com"),
              QStringLiteral("https://crm.example.com/service/v4_1/rest.php"));
}

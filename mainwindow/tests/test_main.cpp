/*
 * Runs every test under one QApplication, with the application title set first.
 */
#include "platform/messages.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    plat::SetAppTitle(QStringLiteral("Zurazudu"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

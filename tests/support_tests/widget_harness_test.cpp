/*
 * Drives a small form through WidgetHarness: it finds a line edit and a button by object name,
 * types and clicks, then checks the returned results, the visible text and the grabbed size.
 */
#include "tests/support/widget_harness.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using tessaly::test::WidgetHarness;

TEST(WidgetHarness, FindsClicksAndTypesByObjectName) {
    auto* root = new QWidget;
    auto* layout = new QVBoxLayout(root);
    auto* edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("name"));
    auto* button = new QPushButton(QStringLiteral("Save"));
    button->setObjectName(QStringLiteral("save"));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    layout->addWidget(edit);
    layout->addWidget(button);
    WidgetHarness h(root, QSize(300, 200));
    EXPECT_TRUE(h.type(QStringLiteral("name"), QStringLiteral("Ann")));
    EXPECT_TRUE(h.click(QStringLiteral("save")));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(h.visibleText().contains(QStringLiteral("Ann")));
    button->setEnabled(false);
    // click() reports failure through its return value, both for a disabled button and for a name
    // no widget carries.
    EXPECT_FALSE(h.click(QStringLiteral("save")));
    EXPECT_FALSE(h.click(QStringLiteral("missing")));
    EXPECT_EQ(h.grab().size(), QSize(300, 200));
}

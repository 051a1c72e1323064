#include "ui/WidgetHelpers.h"

#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

TEST(HelpersControlTest, ForEachControlVisitsChildrenBeforeTheirParent)
{
    QWidget root;
    root.setObjectName("root");
    auto *panel = new QWidget(&root);
    panel->setObjectName("panel");
    auto *button = new QWidget(panel);
    button->setObjectName("button");
    auto *label = new QWidget(&root);
    label->setObjectName("label");
    new QObject(&root);  // not a control

    QStringList visited;
    ForEachControl(&root, [&](QWidget *w) { visited.append(w->objectName()); });
    EXPECT_EQ(visited, (QStringList{"button", "panel", "label", "root"}));

    visited.clear();
    ForEachControl(nullptr, [&](QWidget *w) { visited.append(w->objectName()); });
    EXPECT_TRUE(visited.isEmpty());
}

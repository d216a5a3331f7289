/*
 * Checks the plug-in's registration from outside: the host menu lists five items in a fixed order,
 * and the registration record holds the plug-in name, a build date and the menu initializer. It
 * also checks that four operation classes are registered with the operation base class.
 */
#include "HostFixture.h"

#include "plugin/Registration.h"

#include <QRegularExpression>

TEST_F(HostTest, MenuHoldsTheFiveItemsInIndexOrder)
{
    EXPECT_EQ(host().MenuItems("Tarvex"),
              QStringList({"DynaTools", "Mesh Extract", "Curve Sweep", "Object Align", "About"}));
}

TEST(Registration, PluginRecordAndOperationClasses)
{
    EXPECT_EQ(PluginRegistration.name, QString("Tarvex"));
    // The day may start with a space instead of a digit, so a single-digit day padded to two
    // places still matches.
    EXPECT_TRUE(QRegularExpression("^[A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4} [0-2][0-9]:[0-5][0-9]:[0-5][0-9]$")
                    .match(PluginRegistration.buildDate)
                    .hasMatch())
        << PluginRegistration.buildDate.toStdString();
    EXPECT_EQ(PluginRegistration.initializer, &RegisterMenuItems);
    for (const char* name : {"AlignedGeo", "DynaGeo", "ExtractedGeo", "SweepGeo"}) {
        const mudbox::ClassDesc* d = mudbox::ClassDesc::Find(name);
        ASSERT_NE(d, nullptr) << name;
        EXPECT_EQ(d->Base(), mudbox::Operation::StaticClass());
    }
}

/*
 * Checks through the host fixture that the named menu holds exactly these five items, in this
 * order.
 */
#include "HostFixture.h"

TEST_F(HostTest, MenuHoldsTheFiveItemsInOrder)
{
    EXPECT_EQ(host().MenuItems("Tarvex"),
              QStringList({"DynaTools", "Mesh Extract", "Curve Sweep", "Object Align", "About"}));
}

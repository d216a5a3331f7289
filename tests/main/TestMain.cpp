/*
 * Runs all tests in one headless application and shuts the host down before the application is
 * destroyed.
 */
#include "HostFixture.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    auto app = StartHeadlessApplication(argc, argv);
    const int result = RUN_ALL_TESTS();
    minihost::Host::Instance().Shutdown();
    return result;
}

#include "korvel.h"
#include "linux_platform.h"

int main()
{
    plat::InstallLinux();
    return KorvelMain();
}

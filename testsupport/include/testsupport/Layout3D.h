// The 3D group of the workspace's layouts as the 3D tests and the rotation benchmark build
// it: the MIP window over the volume-rendering part, itself the rendering window beside
// the protocol panel (a fifth of the width), read through the 3D factory. Header only: for
// the programs that link tissue3d.
#pragma once

#include <tissue3d/DDD_ManagerFactory.h>
#include <viewgrid/Dsp_ManagerFactory.h>

#include <string>

namespace kxtest {

struct TreeFactory : Dsp_ManagerTreeFactory {
  Dsp_ManagerFactory* CreateProjectFactory(std::string project) override {
    if (project == "DSP") return new Dsp_ManagerFactory();
    if (project == "DDD") return new DDD_ManagerFactory();
    return nullptr;
  }
};

inline const char* const kLayout3D =
    "Root\n{\n project=DSP type=Root\n x=0 y=0 w=360 h=360 submanager=Main3D\n}\n"
    "Main3D\n{\n project=DDD type=Grp\n x=0 y=0 w=360 h=360 submanager=DDD_Window_MIP\n"
    " x=0 y=0 w=360 h=360 submanager=VolRPart\n}\n"
    "VolRPart\n{\n project=DDD type=VolRGrp\n x=0 y=0 w=288 h=360 submanager=DDD_Window_VolR\n"
    " x=288 y=0 w=72 h=360 submanager=ProtocolControl\n}\n"
    "DDD_Window_MIP\n{\n project=DDD type=MIP\n}\n"
    "DDD_Window_VolR\n{\n project=DDD type=VolR\n}\n"
    "ProtocolControl\n{\n project=DDD type=Protocol\n}\n";

}  // namespace kxtest

#pragma once
// What the operating system tells of the device, for telemetry's device information.
#include <string>
#include <vector>

namespace engine::platform {

struct NetworkLink {
  std::string name;  // "eth0", "wwan0"...
  bool up = false;
  bool loopback = false;
  bool hasAddress = false;  // an IPv4 or IPv6 address
};

class Device {
 public:
  // The system and its version, as a person would name it ("Debian GNU/Linux 12 (bookworm) (Linux
  // 6.1.0 x86_64)", a browser's user agent in a page).
  static std::string OperatingSystem();
  // Maker and model where the system says ("PC" when it does not).
  static std::string Model();
  // The network links the system has, for telling whether the internet is reachable.
  static std::vector<NetworkLink> NetworkLinks();
};

}  // namespace engine::platform

// The device as Linux describes it: os-release and uname for the system, the DMI table for the model,
// getifaddrs for the network links.
#include "engine/platform/Device.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/utsname.h>

#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>

namespace engine::platform {

namespace {
// Answers three separate questions about the machine and keeps nothing between calls, so each call
// reads the system afresh. Text read from files comes through ReadTrimmed, which tells a file that
// cannot be opened (nullopt) from a blank one (an empty string). The callers treat both as nothing
// learned and fall back to a fixed word.
std::optional<std::string> ReadTrimmed(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  std::string s = ss.str();
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(i);
}
}  // namespace

std::string Device::OperatingSystem() {
  std::string name = "Linux";
  if (auto osr = ReadTrimmed("/etc/os-release")) {
    std::size_t at = osr->find("PRETTY_NAME=");
    if (at != std::string::npos) {
      std::size_t end = osr->find('\n', at);
      // 12 is the length of the key with its equals sign: with the key at 0 and the newline at 24,
      // this takes the 12 characters from 12 to 23. On a last line without a newline it takes the
      // rest.
      std::string v = osr->substr(at + 12, end == std::string::npos ? std::string::npos : end - at - 12);
      // The length check keeps a lone quote from counting as both the opening and the closing one.
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      if (!v.empty()) name = v;
    }
  }
  utsname u{};
  if (::uname(&u) == 0) name += std::string(" (") + u.sysname + " " + u.release + " " + u.machine + ")";
  return name;
}

std::string Device::Model() {
  auto vendor = ReadTrimmed("/sys/class/dmi/id/sys_vendor");
  auto product = ReadTrimmed("/sys/class/dmi/id/product_name");
  std::string model;
  if (vendor && !vendor->empty()) model = *vendor;
  if (product && !product->empty()) model += (model.empty() ? "" : " ") + *product;
  return model.empty() ? "PC" : model;
}

std::vector<NetworkLink> Device::NetworkLinks() {
  std::vector<NetworkLink> found;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return found;
  // The list has an entry per address, not per interface, so a link with both IPv4 and IPv6
  // appears more than once under the same name.
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_name) continue;
    NetworkLink link;
    link.name = a->ifa_name;
    link.up = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
    link.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
    link.hasAddress = a->ifa_addr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6);
    found.push_back(std::move(link));
  }
  ::freeifaddrs(list);
  return found;
}

}  // namespace engine::platform

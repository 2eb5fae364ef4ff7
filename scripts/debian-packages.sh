# Installing Debian packages that the machine lacks; sourced by the set-up
# scripts. install_missing_debian_packages NAME PACKAGE... installs those of
# the packages that are not installed yet, announcing them under NAME.

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
apt_updated=no
apt_update_once() {
  if [ "$apt_updated" = no ]; then
    $sudo apt-get update -qq
    apt_updated=yes
  fi
}

apt_install() {
  apt_update_once
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$@" >/dev/null
}

install_missing_debian_packages() {
  local name="$1"
  shift
  local missing=()
  local package
  for package in "$@"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "$name: installing ${missing[*]}"
    apt_install "${missing[@]}"
  fi
}

# Whether Debian's package lists have PACKAGE to install.
apt_has_package() {
  apt_update_once
  [ -n "$(apt-cache policy "$1" 2>/dev/null | awk '/Candidate:/ && $2 != "(none)" {print $2}')" ]
}

# Runs the calling test again in a private mount namespace, so that it may
# mount its own folders over the system's (a host's program folders) and
# leave the machine as it was, whatever happens. Source it before lib.sh:
#   source "$(dirname "$0")/namespace.sh"
#   in_private_mount_namespace "$0" "$@"
# Skips the test (status 77) without root or mount namespaces.
in_private_mount_namespace() {
  [ -n "${LS_IN_NAMESPACE:-}" ] && return 0
  [ "$(id -u)" -eq 0 ] && unshare -m --propagation private true 2>/dev/null ||
    { echo "SKIP: needs root and mount namespaces"; exit 77; }
  exec env LS_IN_NAMESPACE=1 unshare -m --propagation private bash "$@"
}

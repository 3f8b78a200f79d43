#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those missing) and the
# German locale that the number-format tests run under. Run as root on Debian 12.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    qt6-base-dev qt6-image-formats-plugins
    libgdcm-dev libopenjp2-7-dev libtiff-dev libtbb-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    # the speed anchor of the filter benchmark (linked into bench_filter only)
    libopencv-imgproc-dev
    xvfb xauth fonts-dejavu-core locales imagemagick
    # independent oracles and fixture makers for the tests (never linked into the program)
    python3 python3-pydicom dcmtk libgdcm-tools dicom3tools libopenjp2-tools libtiff-tools
    # the page counts and texts of the printed PDFs
    poppler-utils
    clang libclang-rt-14-dev
    # the install test's checks of the desktop entry and the MIME type
    desktop-file-utils shared-mime-info
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
    sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
fi

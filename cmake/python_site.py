"""python_site.py PREFIX: the folder, relative to the install prefix PREFIX,
where this interpreter finds the packages installed under that prefix.

Of the interpreter's own package folders (site.getsitepackages()), the first
that lies in PREFIX/lib: for Debian's /usr/bin/python3 lib/python3/dist-packages
under /usr and lib/python3.X/dist-packages under /usr/local.  Under any other
prefix, sysconfig's folder of that prefix (lib/python3.X/site-packages), which
the interpreter finds once it is on PYTHONPATH.
"""
import os
import site
import sys
import sysconfig

prefix = os.path.normpath(sys.argv[1])
for folder in site.getsitepackages():
    relative = os.path.relpath(folder, prefix)
    if relative.split(os.sep)[0] in ("lib", "lib64"):
        print(relative)
        sys.exit(0)
folder = sysconfig.get_path("platlib", "posix_prefix", vars={"base": prefix, "platbase": prefix})
print(os.path.relpath(folder, prefix))

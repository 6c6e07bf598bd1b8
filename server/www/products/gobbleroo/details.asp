<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Gobbleroo 2004 - product details</title>
<link rel="stylesheet" href="/site.css">
</head>
<body>
<header><a href="/">Quorvane Software</a></header>
<main>
<h1>Gobbleroo 2004</h1>
<p class="lead">The friendly creature that eats your pop-ups and banner ads.</p>

<h2>Current version</h2>
<p>The current version is <strong>1.1.1</strong>. The version you are running is shown in the
program's about box (click the question mark on the toolbar).</p>

<h2>Getting it</h2>
<p>Gobbleroo 2004 runs on Debian 12 and similar Linux systems. Build and install it from its
source folder:</p>
<pre>scripts/setup
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build
sudo cmake --install build</pre>
<p>or build a Debian package with <code>cpack</code> in the build folder and install that.</p>

<h2>What it does</h2>
<ul>
<li>Eats pop-ups in its protected browser. Hold Control while you click to let one through.</li>
<li>Refuses banner ads from the sites on your Blocked list.</li>
<li>Asks before opening the sites on your Notify list.</li>
<li>Learns: addresses that look like ad servers or adult sites are brought to you once.</li>
</ul>

<h2>Release notes</h2>
<p><a href="/products/gobbleroo/whatsnew.html">What's new in this version</a></p>
</main>
</body>
</html>

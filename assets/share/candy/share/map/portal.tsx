<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" tiledversion="1.10.2" name="portal" tilewidth="70" tileheight="70" tilecount="20" columns="10">
 <image source="portal.png" width="700" height="140"/>
</tileset>
